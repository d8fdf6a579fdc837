#pragma once

#include "app/manager/Panel.h"

// The sub-package download screen: the progress text, the rewards for having every package, the
// claim button (only once all are counted) and the manual download on any network.
class Panel_download : public Panel {
public:
    static constexpr const char* kNotAll = "资源未全部下载完成，无法领取";
    static constexpr const char* kAskMobileData = "若您当前是非WIFI网络，则将会用手机流量进行下载，确定下载？";
    static constexpr const char* kUnpacking = "正在下载解压...";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;
    void onClose() override;

    // "正在下载:40%(2/3)", or "正在下载解压...(2/3)" from 100 on.
    static std::string progressText(int percent, int number, int total);
    void claim();
    void manualDownload();

private:
    void setText(const std::string& text);
    // Once every package is in, the downloader's state text replaces the last package's progress
    // line.
    void showFinished();
    void setClaimable(bool on);
};
