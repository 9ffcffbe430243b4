// A stand-in for a raw network printer: listens on a free loopback port and keeps the bytes of every
// connection (one print job from the socket backend) as a file of its own.
//   wevo-job-sink JOBS_DIR PORT_FILE PID_FILE
// It binds first, then leaves the foreground once its pid and port are written; it ends on SIGTERM or by
// itself after an hour, so that an interrupted test run leaves nothing behind for long.
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned SINK_LIFETIME_S = 3600;

bool WriteTextFile(const std::string& strPath, const std::string& strText)
{
  const std::string strTmp = strPath + ".tmp";
  FILE* pFile = std::fopen(strTmp.c_str(), "w");
  if (pFile == nullptr)
    return false;
  const bool bWritten = std::fputs(strText.c_str(), pFile) >= 0;
  return std::fclose(pFile) == 0 && bWritten && std::rename(strTmp.c_str(), strPath.c_str()) == 0;
}

// Copies one connection to JOBS_DIR/job-NNNN.bin; the file appears under its name only when complete.
void KeepJob(int nConn, const std::string& strDir, unsigned nJob)
{
  char szName[32];
  std::snprintf(szName, sizeof szName, "job-%04u.bin", nJob);
  const std::string strPath = strDir + "/" + szName;
  const std::string strTmp = strDir + "/.partial";
  const int nFile = ::open(strTmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (nFile < 0)
    return;
  char buffer[8192];
  ssize_t nRead = 0;
  bool bOk = true;
  while ((nRead = ::read(nConn, buffer, sizeof buffer)) > 0)
    bOk = bOk && ::write(nFile, buffer, static_cast<size_t>(nRead)) == nRead;
  bOk = ::close(nFile) == 0 && bOk && nRead == 0;
  if (bOk)
    std::rename(strTmp.c_str(), strPath.c_str());
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s JOBS_DIR PORT_FILE PID_FILE\n", argv[0]);
    return 2;
  }
  const std::string strDir = argv[1];
  const int nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t nLen = sizeof addr;
  if (nListen < 0 || ::bind(nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(nListen, 8) != 0 || ::getsockname(nListen, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0) {
    std::perror("wevo-job-sink: listen");
    return 1;
  }
  std::fflush(nullptr);
  const pid_t nChild = ::fork();
  if (nChild < 0) {
    std::perror("wevo-job-sink: fork");
    return 1;
  }
  if (nChild > 0) {
    // The files are complete before the caller goes on, so it never reads half a pid or port.
    const bool bOk = WriteTextFile(argv[3], std::to_string(nChild) + "\n") &&
                     WriteTextFile(argv[2], std::to_string(ntohs(addr.sin_port)) + "\n");
    if (!bOk)
      ::kill(nChild, SIGTERM);
    return bOk ? 0 : 1;
  }
  ::setsid();
  const int nNull = ::open("/dev/null", O_RDWR);
  for (int nFd = 0; nFd < 3 && nNull >= 0; ++nFd)
    ::dup2(nNull, nFd);
  std::signal(SIGPIPE, SIG_IGN);
  ::alarm(SINK_LIFETIME_S);
  for (unsigned nJob = 1;; ++nJob) {
    const int nConn = ::accept4(nListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (nConn < 0)
      return 1;
    KeepJob(nConn, strDir, nJob);
    ::close(nConn);
  }
}
