#pragma once

// The rules of the treasure hunt and the lucky wheels that hold no widgets: the default show rows,
// costs and the affordability of a draw, the free-draw countdown, the log rows, the chests' bar
// and order, the wheels' turn chains and steps.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

namespace lottery {

inline constexpr std::string_view kScript = "newgui.PanelLottery.onPanelData";
inline constexpr std::string_view kRedScript = "RedNodeManager";

// ---- show rows ----
struct ShowRow {
    std::string name;
    int gender = 0;  // 200 male, 201 female, 0 any
    int job = 0;     // 100 warrior, 101 mage, 102 taoist, 0 any
};
// The 33 default rows in table order.
const std::vector<ShowRow>& showItems();
// The rows a role of this job and gender sees, in table order (twelve for every role).
std::vector<std::string> defaultShowRows(int job, int gender);

// ---- costs and balances ----
struct Cost {
    double vcoin = 0, yaoshi = 0;
};
// The three costs of `needs`; none when it is not a list of three records.
std::optional<std::vector<Cost>> costsOf(const platform::Json& needs);
struct Money {
    double vcoin = 0, yaoshi = 0, jifen = 0, freeCountDown = 0, freeNum = 0, freeMax = 0;
    bool freeAvailable() const { return freeCountDown <= 0 && freeNum < freeMax; }
    bool countingDown() const { return freeCountDown > 0 && freeNum < freeMax; }
};
// A balances record; none when it is no record.
std::optional<Money> moneyOf(const platform::Json& record);
// "需200元宝\n或1把宝藏钥匙" of a cost.
std::string costText(const Cost& c);
inline constexpr std::string_view kDefaultCostText = "需200元宝\n或1把宝藏钥匙";
// "寻宝10次" of a cost.
std::string drawTitle(const Cost& c);
// Whether draw kind 1..3 is sent: the free single draw, unknown costs, enough keys, or enough
// yuanbao with each key held counted as one single draw's price.
bool drawSent(int kind, const std::vector<Cost>& costs, const Money& m);
// "04分59秒后免费".
std::string countdownText(double seconds);

// ---- logs ----
// Parts of a log entry split at '#'.
std::vector<std::string> splitHash(const std::string& entry);
// An own log row (item, or item and count); empty for entries of other shapes.
std::string ownLogRow(const std::string& entry, const std::string& roleName);
// A server log row (time, name, item, or with the count); empty for other shapes.
std::string serverLogRow(const std::string& entry);
// A wheel log row (time, name, item, count; a missing count is 1), with the wording after the name.
std::string wheelLogRow(const std::string& line, std::string_view wording);
// The own log entries of a "myLogs" text: a JSON list text; empty for "" or a text that does not
// decode.
std::vector<std::string> ownLogEntries(const platform::Json& logs);
// The entries of a log list (texts; other values are empty rows).
std::vector<std::string> logEntries(const platform::Json& logs);

// ---- chests ----
// The bar's value (0 to 550) for the draws made today.
double chestBarValue(double draws);
inline constexpr double kChestBarFull = 550;
// Display order (indexes from 1): unclaimed first, then claimed, each in the server's order.
std::vector<int> chestOrder(const platform::Json& lingqu, int chests);
// A chest's tips text.
std::string chestTips(const platform::Json& awards);

// ---- wish ----
// A `cons` or `hasChose` entry set: 1 or "1" (any non-zero number or numeric text).
bool flagSet(const platform::Json& v);

// ---- wheels ----
struct Turn {
    double degrees = 0, seconds = 0;
};
// The angle snapped down to a multiple of 45 within 0..360.
double snapped(double angle);
// Cells to turn from the snapped angle to cell rInd (0 to 7).
int sectorsTo(double angle, int rInd);
// The chain of a spin: the turn to the cell, then the six laps (thirteen turns).
std::vector<Turn> spinChain(double angle, int rInd);
// The short turn of "noRotate".
Turn shortTurn(double angle, int rInd);
// The 16-cell wheel's steps from cell c to rInd with k extra laps.
inline int ringSteps(int c, int rInd, int k) { return (rInd - c + 16) + 16 * k; }
// The cell after / before one on the ring of 16.
inline int nextCell(int c) { return c % 16 + 1; }
inline int prevCell(int c) { return c == 1 ? 16 : c - 1; }

}  // namespace lottery
