// A structural check of shared object bytes before they are loaded. The
// system loader maps the file ranges an object's program headers name
// without comparing them with the file's size, so a truncated object would
// fault when touched; this check refuses it first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::hotupdate::detail {

// Throws FormatError unless `bytes` is a shared object of this process's
// word size and byte order whose program headers, and every file range they
// name, lie within the bytes. `name` names the module in the message.
void CheckSharedObject(const std::vector<std::uint8_t>& bytes, const std::string& name);

}  // namespace engine::hotupdate::detail
