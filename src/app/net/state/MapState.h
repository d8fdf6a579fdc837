#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"

// Map area: the map record and its exits, the map link graph, minimap NPCs and the automatic
// movement across maps.
struct MapState {
    NetMap mNetMap;
    std::vector<MapConn> mMapConn;
    std::map<std::string, std::vector<std::string>> mMiniMapConn;
    std::vector<MiniNpc> mMiniNpc;
    int mServerDir = 0;
    bool mCrossAutoMove = false;
    std::string m_targetMap;
    int mTargetMapX = 0;
    int mTargetMapY = 0;
    std::vector<std::string> mCrossMapPath;
    int m_AutoMoveFlag = 0;
};
