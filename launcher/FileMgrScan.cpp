// Reading files: MD5 signs, lengths and first lines of store files, and the
// build-side scan that makes a manifest of every file under a folder.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "launcher/FileMgr.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace Launcher {
namespace fs = std::filesystem;
namespace {

using engine::json::MakeInt;
using engine::json::MakeString;
using engine::json::NodePtr;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Every file below `root`, as paths relative to it, sorted so that a scan of
// the same tree always lists its files in the same order.
std::vector<fs::path> FilesBelow(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root));
  }
  std::sort(files.begin(), files.end());
  return files;
}

FileMgr::FileData Describe(const fs::path& root, const fs::path& relative) {
  const fs::path full = root / relative;
  FileMgr::FileData data;
  data.NM = relative.filename().string();
  const std::string folder = relative.parent_path().generic_string();
  data.SD = folder.empty() ? "/" : "/" + folder + "/";
  data.SZ = static_cast<std::int64_t>(fs::file_size(full));
  data.SI = engine::crypto::Md5HexOfFile(full.string());
  return data;
}

NodePtr ToJson(const FileMgr::FileData& data) {
  NodePtr node = engine::json::MakeObject();
  node->Set("NM", MakeString(data.NM));
  node->Set("SZ", MakeInt(data.SZ));
  node->Set("SI", MakeString(data.SI));
  node->Set("SD", MakeString(data.SD));
  node->Set("ST", MakeInt(data.ST));
  return node;
}

// The first line without its end ("\n", "\r\n" or "\r"), after a UTF-8 byte
// order mark; nullopt for an empty file.
std::optional<std::string> FirstLine(std::istream& in) {
  std::string line;
  std::istreambuf_iterator<char> it(in), end;
  if (it == end) return std::nullopt;
  for (; it != end && *it != '\n' && *it != '\r'; ++it) line += *it;
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  return line;
}

}  // namespace

void FileMgr::InitWithPath(const std::string& root) {
  config = engine::json::MakeObject();
  const fs::path base = fs::path(root).lexically_normal();
  const std::vector<fs::path> found = FilesBelow(base);
  NodePtr records = engine::json::MakeArray();
  std::int64_t total = 0;
  for (const fs::path& relative : found) {
    const std::string name = relative.string();
    if (EndsWith(name, ".meta") || EndsWith(name, "files.ini")) continue;
    const FileData data = Describe(base, relative);
    total += data.SZ;
    records->Append(ToJson(data));
  }
  while (records->Size() < found.size()) records->Append(engine::json::MakeNull());
  const std::string text = engine::json::Write(records);
  engine::Log(text);
  config->Set("Files", engine::json::Parse(text));
  config->Set("Size", MakeInt(total));
}

std::string FileMgr::GetMD5HashFromFile(const std::string& fileName) {
  try {
    // Only a regular file gets a sign: a named pipe or a device at its
    // place is never read (the open does not wait on it either).
    const engine::FileDescriptor fd = engine::OpenRegularFile(fileName);
    if (fd.Get() < 0) throw engine::IoError("FileMgr: [" + fileName + "] is not a regular file");
    engine::crypto::Md5Sum sum;
    std::vector<char> block(engine::crypto::kMd5BlockBytes);
    for (;;) {
      const ssize_t got = ::read(fd.Get(), block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw engine::IoError("FileMgr: [" + fileName + "] cannot read: " + std::strerror(errno));
      if (got == 0) return sum.HexDigest();
      sum.Update(block.data(), static_cast<std::size_t>(got));
    }
  } catch (const std::exception& e) {
    engine::Log(e.what());
    return "X";
  }
}

std::int64_t FileMgr::GetFileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) {
    engine::Log("FileMgr: [" + path + "] cannot read the size: " + error.message());
    return 0;
  }
  return static_cast<std::int64_t>(size);
}

std::optional<std::string> FileMgr::LoadFile(const std::string& path, std::string_view name) {
  PathInStore(path, "/", name);
  const std::string file = path + "//" + std::string(name);
  std::error_code error;
  if (!fs::exists(file, error) || fs::is_directory(file, error)) return "error";
  std::ifstream in(file, std::ios::binary);
  if (!in) throw engine::IoError("FileMgr: [" + file + "] cannot open: " + std::strerror(errno));
  return FirstLine(in);
}

}  // namespace Launcher
