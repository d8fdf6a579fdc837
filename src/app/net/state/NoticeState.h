#pragma once

#include <deque>

#include "app/net/NetRecords.h"

// Notices: the queue of each place of the main screen a notice goes to.
struct NoticeState {
    std::deque<NoticeMsg> m_alertListAlert, m_alertListMid, m_alertListBottom, m_alertListPost, m_alertListRight,
        m_alertListCenterEXP, m_alertListCenterMoney, m_alertListCenterInnerPower, m_alertListMap, tipsMsg;
};
