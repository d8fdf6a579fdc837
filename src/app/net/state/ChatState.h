#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"

// Chat area: the chat history, horn lines, remembered messages and the talk shown outside the chat.
struct ChatState {
    std::deque<NetChat> mChatHistroy;
    std::deque<NetChat> mHornChat;
    std::vector<ChatMemo> mChatMemory;
    std::string m_strPrivateChatTarget;
    std::string m_strNpcTalkMsg;
    int m_nNpcTalkId = 0;
    int m_nItemTalkId = 0;
};
