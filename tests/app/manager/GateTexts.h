#pragma once

// The function gate's refusal texts, as the player reads them.
#include <string>

namespace gatetest {

inline const std::string kNotYet = "功能暂未开启";
inline std::string levelText(int lv, const std::string& name) {
    return "达到<font color='#FFC61A'>" + std::to_string(lv) + "</font>级后开启<font color='#39a3eb'>【" + name +
           "】</font>";
}
inline std::string rebirthText(int zs, const std::string& name) {
    return "达到<font color='#FFC61A'>" + std::to_string(zs) + "</font>转后开启<font color='#39a3eb'>【" + name +
           "】</font>";
}

}  // namespace gatetest
