#pragma once

namespace services {

// What the channel SDK of a phone build is told about the role (through the platform bridge).
class ChannelReports {
public:
    virtual ~ChannelReports() = default;
    // One role-data report of that kind (Const::SDK_SUBMIT_QX_*).
    virtual void reportRoleData(int kind) = 0;
};

// A provider first (services::Provided), else the session's own: the report goes to the platform
// bridge only while one is present and the platform is not a debug one.
ChannelReports& channelReports();

}  // namespace services
