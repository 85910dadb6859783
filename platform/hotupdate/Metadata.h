// Supplementing ahead-of-time metadata from the bytes of a system module
// (SystemModules.h gives the file format), in a numbered mode, answered with
// a numbered result code; 0 is success. What was supplemented is kept for the
// process. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::hotupdate {

enum class SupplementMode : int {
  Strict = 0,    // the bytes must be exactly this runtime's own file of that module
  Superset = 1,  // a well-formed file of that module; its metadata may hold more than the runtime's
};

enum class SupplementResult : int {
  Ok = 0,
  UnsupportedMode = 1,      // a mode number other than 0 and 1
  NotAModule = 2,           // empty, too short, wrong magic, or a name that overruns the bytes
  UnsupportedVersion = 3,   // the magic is right but the format version is not 1
  UnknownModule = 4,        // the name is not among SystemModuleNames()
  ContentMismatch = 5,      // Strict: the bytes differ from this runtime's own file
  AlreadySupplemented = 6,  // this module was supplemented before from other bytes
};

// The mode's name ("Strict", "Superset"); "SupplementMode(<n>)" for another number.
std::string ToString(SupplementMode mode);
// The result's name ("Ok", "NotAModule", ...); "SupplementResult(<n>)" for another number.
std::string ToString(SupplementResult result);

// Supplements the metadata of the system module whose file bytes these are.
// The mode is checked first, then the header (magic, version, name), the
// name, a Strict file's content, and repeats. Supplementing a
// module again from the same bytes changes nothing and answers Ok; from other
// bytes it answers AlreadySupplemented and the first supplement stays.
SupplementResult SupplementMetadata(const std::vector<std::uint8_t>& bytes, SupplementMode mode);

}  // namespace engine::hotupdate
