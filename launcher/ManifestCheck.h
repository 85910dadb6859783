// The form a manifest must have before the launcher uses it: what the
// queries, the comparison and the writer read must be there and readable, so
// that a malformed manifest is refused when it is read instead of failing
// some later step.
#pragma once

#include "launcher/FileMgr.h"

namespace Launcher {

// Throws engine::FormatError naming the first fault: a top level that is not
// an object; a "Size" that is not a whole number (an integer, a real without a
// fraction or a string of digits, not negative); a "VerNum" or
// "LauncherVerNum" that is not a 32-bit integer; "Files" missing or neither an
// array nor null; a slot neither an object nor null; an entry whose "NM",
// "SD" or "SI" is not a text, whose "SZ" (not negative) or "ST" is not a
// 32-bit whole number, or whose "DLSI" is there but not a text. A whole
// number written as a real or a string is replaced by its integer.
void CheckManifest(const FileMgr& manifest);

// Throws engine::ArgumentError for the first entry whose sub-directory and
// name the store's path check refuses (FileMgr::PathInStore).
void CheckStoreNames(const FileMgr& manifest);

}  // namespace Launcher
