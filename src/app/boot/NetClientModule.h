#pragma once

#include <memory>

#include "app/services/Network.h"

class NetClient;
class Session;

namespace services {

// The network client as a module of the session: owns the NetClient object of one login, which
// holds the session that built it and reaches its other modules and services at call time.
class NetClientModule final : public Network {
public:
    explicit NetClientModule(Session& session);
    ~NetClientModule() override;

    NetClient* client() override { return net_.get(); }

    void disconnect() override;
    void reset() override;
    void updateTicket() override;
    void dispatch(std::string_view name, platform::Json fields) override;
    int64_t fightPoint() const override;
    std::optional<int> itemTypeAt(int position) const override;
    std::optional<ItemLook> itemLook(int typeId) override;
    std::optional<int> taskState(int taskId) const override;

private:
    std::unique_ptr<NetClient> net_;
};

}  // namespace services
