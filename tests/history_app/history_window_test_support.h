#pragma once
// What the history window's tests share: a store made from the sample generator's
// series (one device read out twelve times, a gap after the sixth readout) and a second
// small site, ortin4history run in-process on it, the table's rows as report lines, and
// waiting until the window has shown everything it asked of its store.

#include "history_fixtures.h"
#include "history_window.h"
#include "window_test_support.h"

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace ortin::test {

inline const std::string kSeriesSite = "Котельная-1";
inline const std::string kSmallSite = "Склад";

// A store in a temporary folder with the two sites.
class SeriesStore {
public:
    SeriesStore();
    const std::string& path() const { return path_; }
    const TempFolder& folder() const { return folder_; }
    // The series' readout files, written in the folder.
    const std::vector<std::string>& seriesFiles() const { return files_; }

private:
    TempFolder folder_;
    std::string path_;
    std::vector<std::string> files_;
};

// ortin4history's standard output for `args` after "--store STORE"; the test fails on
// a status other than 0.
std::string RunHistoryCli(const std::string& store, const std::vector<std::string>& args);
// Its lines (LinesOf) for comparing with the table's.
QStringList QLinesOf(const std::string& text);

// The window's table rows as the report writes them, fetching rows until `count` are
// there or no more come.
QStringList TableLines(HistoryWindow& window, int count);
// Every row the table can fetch.
int FetchAllRows(HistoryWindow& window);

// Waits until the window's store thread is idle and nothing is queued for it.
bool WaitIdle(HistoryWindow& window);

// Starts the window on `store` and waits until it has said what it found there (its
// sites, or why it has none) and is idle.
bool StartOn(HistoryWindow& window, const std::string& store);

// Chooses the site named `name` in the sites list, as a click does, and waits for its
// history.
bool ChooseSite(HistoryWindow& window, const std::string& name);

}  // namespace ortin::test
