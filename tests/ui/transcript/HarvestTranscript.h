#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkor::test {

// The harvests compared: against the well-behaved stand-in marketplace, with
// the filters and the priority changed during the run and a Stop, then a
// second run; and against the hostile one.
std::vector<std::string> TranscriptScenarios();

// What a harvest in the real window did, written down so that two builds of
// the window can be compared byte for byte. One event a line, in the order
// they happened: each request head that the stand-in marketplace received,
// each text the status bar showed, each pause of the window's thread with
// its length, each row appended, each box, each new content of the page dump
// (its length and hash) and each step the user took; then the list as it
// shows, the exported workbook's cells and the last page dump's text. The
// marketplace's port is written as PORT and the harvest's folder as FOLDER.
std::string RecordHarvest(std::string_view scenario);

}  // namespace velkor::test
