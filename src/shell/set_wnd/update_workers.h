#pragma once
// The settings window's three workers: the check (once per opening), the
// downloads and the installs. They never touch a control: every change goes
// to the window's thread through `post`, as a call on IUpdateEvents, and the
// window decides what to queue next. Each worker sleeps on its exit event
// and its job event; network transfers and installer waits wake on the exit
// event too, so Stop ends every worker within its 100 ms bound. A running
// installer is left running.

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/http_client.h"
#include "platform/sys/event.h"
#include "platform/sys/worker_thread.h"
#include "shell/update/update_service.h"

namespace shell {

// Process-wide, kept across openings: set by "update_OK_btn", cleared after
// each pass of the download worker.
std::atomic<bool>& DownloadRequested();
// 0 idle, 1 an installer runs, -1 the installer reported a failure.
std::atomic<int>& InstallerState();

// Called on the window's thread.
class IUpdateEvents {
 public:
  virtual ~IUpdateEvents() = default;
  virtual void OnTargetChecked(int index, const update::TargetCheck& check) = 0;
  virtual void OnCheckFinished() = 0;
  virtual void OnDownloadStarted(int index) = 0;
  // total 0: the server announced no length (done counts bytes).
  virtual void OnDownloadProgress(int index, double total, double done) = 0;
  virtual void OnDownloadFinished(int index, const net::DownloadResult& result) = 0;
  virtual void OnInstallStarted(int index) = 0;
  virtual void OnHandedOver(int index) = 0;
  // The installer or the desktop's opener could not be started.
  virtual void OnInstallerStartFailed(int index, const std::string& why) = 0;
  // The file is not the one the service described; it has been deleted.
  virtual void OnChecksumMismatch(int index) = 0;
  // The installer ended (wait status).
  virtual void OnInstallerEnded(int index, int status) = 0;
};

struct DownloadJob {
  int index = -1;
  std::string url;
  std::filesystem::path file;
};

struct InstallJob {
  int index = -1;
  int deviceId = 0;
  std::filesystem::path file;
  std::string expectedSha256;  // from a verified reply; empty: none
  std::string actualSha256;    // of the downloaded file
  bool rerun = false;          // run again at once, no state change first; the file is hashed again
};

struct UpdateWorkerOptions {
  update::UpdateServiceConfig service;
  // Pause between a finished download and its installation.
  uint32_t installDelayMs = 1000;
  // The desktop's file opener, looked up in PATH.
  std::string desktopOpener = "xdg-open";
};

class CUpdateWorkers {
 public:
  // post queues a call to the window's thread; it may drop the call when the
  // window is gone.
  using Call = std::function<void(IUpdateEvents&)>;
  using Post = std::function<void(Call)>;
  static constexpr uint32_t kStopBoundMs = 100;

  CUpdateWorkers(Post post, UpdateWorkerOptions options);
  ~CUpdateWorkers();
  CUpdateWorkers(const CUpdateWorkers&) = delete;
  CUpdateWorkers& operator=(const CUpdateWorkers&) = delete;

  // Starts the three workers; the check worker checks targets in order.
  void Start(std::vector<update::UpdateTarget> targets);
  void QueueDownloads(std::vector<DownloadJob> jobs);
  void QueueInstall(InstallJob job);
  // Signals the exit events and waits up to 100 ms for each worker, writing
  // one debug line per worker. Stopping again does nothing.
  void Stop();
  bool IsStopped() const { return stopped_; }

 private:
  void CheckBody(sys::Event& exit);
  void DownloadBody(sys::Event& exit);
  void InstallBody(sys::Event& exit);
  void Install(const InstallJob& job, sys::Event& exit);

  Post post_;
  UpdateWorkerOptions options_;
  std::vector<update::UpdateTarget> targets_;  // read by the check worker only after Start

  std::mutex jobMutex_;  // guards the two queues
  std::deque<DownloadJob> downloads_;
  std::deque<InstallJob> installs_;
  sys::Event downloadJobs_{sys::Event::ResetMode::Auto};
  sys::Event installJobs_{sys::Event::ResetMode::Auto};
  net::AbortHandle checkAbort_;
  net::AbortHandle downloadAbort_;

  bool started_ = false;
  bool stopped_ = false;
  // Last, so that they are joined before anything above goes.
  sys::WorkerThread check_;
  sys::WorkerThread download_;
  sys::WorkerThread install_;
};

}  // namespace shell
