// RegetHttp: the job's state. The download worker comes with the network layer.
#include "launcher/RegetHttp.h"

namespace Launcher {

const std::string RegetHttp::EXTENNAME = ".download";

RegetHttp::RegetHttp(std::string subpath, std::string fname, int len)
    : m_SubPath(std::move(subpath)), m_Fname(std::move(fname)), m_RequestLen(len) {}

void RegetHttp::Close() { m_IsStop.store(true); }

}  // namespace Launcher
