// WebRequest and DownloadObject: thin views of a shared Transfer.
#include "platform/net/DownloadObject.h"
#include "platform/net/Transfer.h"
#include "platform/net/WebRequest.h"

namespace engine {

// Wraps one shared Transfer in two kinds of request object: constructors and setters fill in its
// fields, net::Start hands it over, and the accessors read whatever it holds at that moment. A
// WebRequest starts only on Send, so its settings belong before that call, while a DownloadObject
// starts inside its constructor and takes its settings as Options. Both destructors mark the
// transfer abandoned instead of deleting it, because others may share it.
WebRequest::WebRequest(std::string url) : transfer_(std::make_shared<net::Transfer>()) {
  transfer_->url = std::move(url);
}

WebRequest::~WebRequest() { transfer_->abandoned = true; }

void WebRequest::SetTimeoutSeconds(int seconds) { transfer_->timeoutSeconds = seconds; }
void WebRequest::SetNetworkOnly() { transfer_->networkOnly = true; }

WebRequest& WebRequest::Send() {
  // sent_ is set only after Start returns, so a Start that throws can be tried again; after a good
  // one, further calls start nothing.
  if (!sent_) net::Start(transfer_);
  sent_ = true;
  return *this;
}

bool WebRequest::IsDone() const { return transfer_->done; }
bool WebRequest::NetworkFailed() const { return transfer_->networkError; }
bool WebRequest::HttpFailed() const { return transfer_->httpError; }
const std::string& WebRequest::Error() const { return transfer_->error; }
long WebRequest::Status() const { return transfer_->responseCode; }
float WebRequest::Progress() const { return transfer_->progress; }
const std::vector<std::uint8_t>& WebRequest::Bytes() const { return transfer_->body; }
std::string WebRequest::Text() const { return {transfer_->body.begin(), transfer_->body.end()}; }
const std::string& WebRequest::Url() const { return transfer_->url; }

DownloadObject::DownloadObject(std::string url) : DownloadObject(std::move(url), Options{}) {}

DownloadObject::DownloadObject(std::string url, Options options) : transfer_(std::make_shared<net::Transfer>()) {
  transfer_->url = std::move(url);
  transfer_->expectedSize = options.expectedSize;
  transfer_->networkOnly = options.networkOnly;
  // A descriptor of 0 or more passes to the BodyFile, which closes it. It is attached before Start
  // so that no byte of the body lands in memory first.
  if (options.bodyFile >= 0) {
    transfer_->file = std::make_unique<net::BodyFile>(options.bodyFile, std::move(options.bodyFileName));
  }
  net::Start(transfer_);
}

DownloadObject::~DownloadObject() {
  transfer_->abandoned = true;
  // Destroying the BodyFile also joins its hashing thread, leaving unread bytes unhashed.
  transfer_->file.reset();  // the file is let go at once
}

bool DownloadObject::IsDone() const { return transfer_->done; }
float DownloadObject::Progress() const { return transfer_->progress; }
std::int64_t DownloadObject::BytesReceived() const { return transfer_->received; }
const std::string& DownloadObject::Error() const { return transfer_->error; }
bool DownloadObject::WriteFailed() const { return transfer_->writeError; }
const std::vector<std::uint8_t>& DownloadObject::Bytes() const { return transfer_->body; }
const std::string& DownloadObject::BodyMd5() const { return transfer_->bodyMd5; }
std::string DownloadObject::Text() const { return {transfer_->body.begin(), transfer_->body.end()}; }
const std::string& DownloadObject::Url() const { return transfer_->url; }

}  // namespace engine
