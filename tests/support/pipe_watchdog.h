#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace cpx::test {

// Opens a named pipe for writing once the test has waited long enough, so that a reader that
// blocks on it fails the test instead of hanging it.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::string path)
        : m_thread([this, path = std::move(path)] {
              const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
              while (!m_done) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  if (std::chrono::steady_clock::now() < giveUp)
                      continue;
                  // Succeeds only while a reader has it open, and then lets that reader go on.
                  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                      ::close(fd);
              }
          })
    {
    }
    ~PipeWatchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace cpx::test
