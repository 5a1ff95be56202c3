#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/HarvestOptions.h"
#include "journal/Journal.h"

namespace velkor {

// Opens the journal that --journal names and settles the harvest's settings
// with it. A journal that holds no harvest yet takes the command line's. One
// that holds a harvest must hold this one: with a keyword list, every setting
// of the command line, defaults included, must be the journal's; without one,
// the settings the line gives must be, and the journal's stand for the rest
// (options.Settings becomes the journal's).
//
// Throws a JournalRefusal naming the journal and the first setting that
// differs, or why the file is no journal for this program; a JournalFailure
// when the journal cannot be created, read or written.
// warn prints what the user should know about a shared database's connection.
std::unique_ptr<Journal> OpenHarvestJournal(HarvestOptions& options,
                                            const std::function<void(const std::u16string&)>& warn);

}  // namespace velkor
