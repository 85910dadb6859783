// LoopbackCdn: a small HTTP (or HTTPS) server on a free loopback port that
// serves a folder, with byte ranges, and faults a test can switch on per
// path. It serves on a thread of its own; the destructor stops and joins it.
//
//   LoopbackCdn cdn(folder);
//   cdn.SetFault("/AssetsBundles/android/files.ini", Fault::HttpError(404));
//   WebRequest request(cdn.BaseUrl() + "/AssetsBundles/android/files.ini");
#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace testing_support {

struct Fault {
  enum Kind { None, HttpError, CutConnection, Stall, ShortBody, IgnoreRange, WrongFile, HugeLength, Redirect, Trickle };
  Kind kind = None;
  int status = 0;        // HttpError
  std::string content;   // WrongFile; the address of Redirect
  long long number = 0;  // the announced length of HugeLength; the pieces of Trickle

  static Fault Http(int status) { return {HttpError, status, {}, 0}; }
  static Fault Cut() { return {CutConnection, 0, {}, 0}; }       // full length announced, half sent, closed
  static Fault Stalled() { return {Stall, 0, {}, 0}; }           // held until Release() or the server stops
  static Fault Short() { return {ShortBody, 0, {}, 0}; }         // the first half, announced as the whole
  static Fault WholeFileForRanges() { return {IgnoreRange, 0, {}, 0}; }  // 200 with everything
  static Fault Serve(std::string bytes) { return {WrongFile, 0, std::move(bytes), 0}; }
  // `length` announced as the Content-Length, a few bytes sent, closed.
  static Fault Announce(long long length) { return {HugeLength, 0, {}, length}; }
  static Fault RedirectTo(std::string location) { return {Redirect, 302, std::move(location), 0}; }
  // The file without a length (chunked), in `pieces` pieces, each sent once
  // ReleasePiece() allows it; then the end of the body.
  static Fault Trickled(int pieces) { return {Trickle, 0, {}, pieces}; }
};

struct TlsFiles {
  std::filesystem::path certificate;  // also the authority to trust (self-signed)
  std::filesystem::path key;
};

// Makes a self-signed certificate for 127.0.0.1 and localhost in `folder`
// (with the openssl command); throws std::runtime_error when it cannot.
TlsFiles MakeTestCertificate(const std::filesystem::path& folder);

class LoopbackCdn {
 public:
  explicit LoopbackCdn(std::filesystem::path root, const TlsFiles* tls = nullptr);
  ~LoopbackCdn();
  LoopbackCdn(const LoopbackCdn&) = delete;
  LoopbackCdn& operator=(const LoopbackCdn&) = delete;

  // "http://127.0.0.1:<port>" (https for a TLS server).
  std::string BaseUrl() const;
  int Port() const { return port_; }

  void SetFault(const std::string& path, Fault fault);
  void ClearFaults();
  // Lets stalled requests go on (they are then answered normally).
  void Release();
  // Lets a trickled reply send its next piece.
  void ReleasePiece();
  // Requests seen for `path` (all paths for "").
  int Requests(const std::string& path = "") const;
  // The last Range header seen for `path` ("" when none).
  std::string LastRange(const std::string& path) const;

 private:
  void Handle(const std::string& path, const std::string& range, void* response);
  Fault FaultFor(const std::string& path);
  void WaitWhileStalled();
  bool WaitForPiece(int piece);  // false when the server stops

  std::filesystem::path root_;
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool releasedFlag_ = false;
  int releasedPieces_ = 0;
  bool stopping_ = false;
  std::map<std::string, Fault> faults_;
  std::map<std::string, int> requests_;
  std::map<std::string, std::string> ranges_;
};

}  // namespace testing_support
