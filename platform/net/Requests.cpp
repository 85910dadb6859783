// WebRequest and DownloadObject: thin views of a shared Transfer.
#include "platform/net/DownloadObject.h"
#include "platform/net/Transfer.h"
#include "platform/net/WebRequest.h"

namespace engine {

WebRequest::WebRequest(std::string url) : transfer_(std::make_shared<net::Transfer>()) {
  transfer_->url = std::move(url);
}

WebRequest::~WebRequest() { transfer_->abandoned = true; }

void WebRequest::SetTimeoutSeconds(int seconds) { transfer_->timeoutSeconds = seconds; }

WebRequest& WebRequest::Send() {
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

DownloadObject::DownloadObject(std::string url) : transfer_(std::make_shared<net::Transfer>()) {
  transfer_->url = std::move(url);
  net::Start(transfer_);
}

DownloadObject::~DownloadObject() { transfer_->abandoned = true; }

bool DownloadObject::IsDone() const { return transfer_->done; }
float DownloadObject::Progress() const { return transfer_->progress; }
const std::string& DownloadObject::Error() const { return transfer_->error; }
const std::vector<std::uint8_t>& DownloadObject::Bytes() const { return transfer_->body; }
std::string DownloadObject::Text() const { return {transfer_->body.begin(), transfer_->body.end()}; }
const std::string& DownloadObject::Url() const { return transfer_->url; }

}  // namespace engine
