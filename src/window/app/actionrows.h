#pragma once
#include <functional>
#include <string>

class QObject;
class ActionGuard;

/// What the window's own steps around a handler (the long-work admission, the questions, the
/// undo step, the search flag) need to know of an action. A row holds any number of them.
namespace actionrole {
enum : unsigned {
    kTableLoad = 1u << 0,     ///< loads (or saves and reloads) the echo table
    kTableClear = 1u << 1,    ///< empties the echo table (asked first)
    kStationsRead = 1u << 2,  ///< reads the station tables again
    kHeightChange = 1u << 3,  ///< moves the search height (asked first while a search stands)
    kSearchStep = 1u << 4,    ///< a scan that may write the trail fields
    kStartsWork = 1u << 5,    ///< runs as long work: refused while "auto fit" runs
    kReadOnly = 1u << 6,      ///< only shows something: runs beside long work
    kResetsSearch = 1u << 7,  ///< starts the search afresh (a later height change asks nothing)
    kMapChoice = 1u << 8,     ///< chooses the map: the choice is remembered
    /// makes the combinations of the grid again (a "clear" before is over once it has times)
    kMakesCombinations = 1u << 9,
};
/// Changes what running long work works on: the work ends before the action runs.
constexpr unsigned kInputChange = kTableLoad | kTableClear | kStationsRead | kHeightChange;
}  // namespace actionrole

/// One action of the window, keyed by the control that fires it (the connection table in
/// tform1_connect.cpp wires the control to its handler; tform1_actions.cpp holds the rows).
struct ActionRow {
    QObject* control = nullptr;
    /// actionrole flags.
    unsigned roles = 0;
    /// What must hold before the handler runs: refuses with a line, or notes the field that
    /// will make the handler end without doing anything. Empty: it always runs.
    std::function<void(ActionGuard&)> guard;
    /// The status line once the handler has run through. Empty: "<caption>: done".
    std::function<std::string()> done;
};
