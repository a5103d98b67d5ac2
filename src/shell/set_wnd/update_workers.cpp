/*
 * Runs three worker threads for the update flow: one walks the targets once and reports each
 * check, one drains a queue of downloads, and one drains a queue of installs. The window's thread
 * feeds the queues through QueueDownloads and QueueInstall under jobMutex_ and wakes the workers
 * through auto-reset job events; results go back only through post_. Each worker's exit event, set
 * by Stop, ends its loop, and AbortOnExit ties that event to a network abort handle so a blocked
 * transfer returns. Start runs once, and after Stop nothing starts again.
 */
#include "shell/set_wnd/update_workers.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/sys/debug_output.h"
#include "shell/set_wnd/installer_process.h"

namespace shell {
namespace {

constexpr const char* kThreadEnded = "所有对象处于激发状态\n";
constexpr const char* kThreadTimedOut = "所有对象处于非激发状态，超时\n";

// Hex digests are compared case-insensitively through this; the cast through unsigned char keeps
// tolower defined for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Wakes a transfer of this worker when its exit event is set; the hook is
// removed again when the worker leaves.
class AbortOnExit {
 public:
  // The hook is installed before IsSet is checked, so an exit set between the two still aborts,
  // and an exit that is already set aborts at once.
  AbortOnExit(sys::Event& exit, net::AbortHandle& abort) : exit_(exit) {
    exit_.SetOnSet([&abort] { abort.Abort(); });
    if (exit_.IsSet()) abort.Abort();
  }
  // Clearing the hook keeps a later Set from calling into the abort handle once the worker body
  // has left.
  ~AbortOnExit() { exit_.SetOnSet({}); }
  AbortOnExit(const AbortOnExit&) = delete;
  AbortOnExit& operator=(const AbortOnExit&) = delete;

 private:
  sys::Event& exit_;
};

}  // namespace

std::atomic<bool>& DownloadRequested() {
  static std::atomic<bool> flag{false};
  return flag;
}

std::atomic<int>& InstallerState() {
  static std::atomic<int> state{0};
  return state;
}

CUpdateWorkers::CUpdateWorkers(Post post, UpdateWorkerOptions options)
    : post_(std::move(post)), options_(std::move(options)) {}

CUpdateWorkers::~CUpdateWorkers() { Stop(); }

void CUpdateWorkers::Start(std::vector<update::UpdateTarget> targets) {
  // Start takes effect at most once and never after Stop, so targets_ is filled before the check
  // worker first reads it.
  if (started_ || stopped_) return;
  started_ = true;
  targets_ = std::move(targets);
  try {
    check_.Start([this](sys::Event& exit) { CheckBody(exit); });
    download_.Start([this](sys::Event& exit) { DownloadBody(exit); });
    install_.Start([this](sys::Event& exit) { InstallBody(exit); });
  } catch (const std::system_error& e) {
    sys::DebugInternalBug(std::string("update workers cannot start: ") + e.what());
  }
}

void CUpdateWorkers::QueueDownloads(std::vector<DownloadJob> jobs) {
  if (jobs.empty()) return;
  {
    std::lock_guard lock(jobMutex_);
    for (DownloadJob& j : jobs) downloads_.push_back(std::move(j));
  }
  // The event is set after the lock is released. Because it is auto-reset, several queue calls
  // before the worker wakes cost one wake-up, and the worker drains the whole queue each time.
  downloadJobs_.Set();
}

void CUpdateWorkers::QueueInstall(InstallJob job) {
  {
    std::lock_guard lock(jobMutex_);
    installs_.push_back(std::move(job));
  }
  installJobs_.Set();
}

void CUpdateWorkers::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (!started_) return;
  // Workers are stopped one after another, so Stop can take up to three times kStopBoundMs.
  for (sys::WorkerThread* t : {&check_, &download_, &install_}) {
    const sys::StopOutcome outcome = t->Stop(kStopBoundMs);
    // A late worker is not killed: everything it waits on has been woken, and
    // it is joined when this object goes.
    sys::DebugOut(outcome == sys::StopOutcome::TimedOut ? kThreadTimedOut : kThreadEnded);
  }
}

void CUpdateWorkers::CheckBody(sys::Event& exit) {
  AbortOnExit wake(exit, checkAbort_);
  for (size_t k = 0; k < targets_.size(); ++k) {
    if (exit.IsSet()) return;
    update::TargetCheck check = update::CheckTarget(targets_[k], options_.service, &checkAbort_);
    if (exit.IsSet()) return;
    // k is the target's position in the list given to Start. A check that finished after exit was
    // set is dropped rather than posted.
    post_([k, check = std::move(check)](IUpdateEvents& e) { e.OnTargetChecked(static_cast<int>(k), check); });
  }
  // Reached only when every target was checked; an exit return skips OnCheckFinished.
  post_([](IUpdateEvents& e) { e.OnCheckFinished(); });
}

void CUpdateWorkers::DownloadBody(sys::Event& exit) {
  AbortOnExit wake(exit, downloadAbort_);
  // WaitAny returns the index of the woken event. 1 is downloadJobs_, and any other result, such
  // as the exit event at 0, ends the worker.
  while (sys::Event::WaitAny({&exit, &downloadJobs_}, sys::kInfinite) == 1) {
    for (;;) {
      DownloadJob job;
      {
        std::lock_guard lock(jobMutex_);
        // The lock is held only to pop one job, so the window can queue more while a download
        // runs.
        if (downloads_.empty()) break;
        job = std::move(downloads_.front());
        downloads_.pop_front();
      }
      if (exit.IsSet()) return;
      sys::DebugOut("等待下载\n");
      const int k = job.index;
      post_([k](IUpdateEvents& e) { e.OnDownloadStarted(k); });
      net::DownloadResult result = net::DownloadFile(
          job.url, job.file,
          [this, k](double total, double done) {
            post_([k, total, done](IUpdateEvents& e) { e.OnDownloadProgress(k, total, done); });
          },
          options_.service.http, &downloadAbort_);
      if (exit.IsSet()) return;
      post_([k, result = std::move(result)](IUpdateEvents& e) { e.OnDownloadFinished(k, result); });
    }
    // Cleared each time the queue runs empty, after a whole pass of downloads.
    DownloadRequested().store(false);
  }
}

void CUpdateWorkers::InstallBody(sys::Event& exit) {
  while (sys::Event::WaitAny({&exit, &installJobs_}, sys::kInfinite) == 1) {
    for (;;) {
      InstallJob job;
      {
        std::lock_guard lock(jobMutex_);
        if (installs_.empty()) break;
        job = std::move(installs_.front());
        installs_.pop_front();
      }
      if (exit.IsSet()) return;
      Install(job, exit);
      if (exit.IsSet()) return;
    }
  }
}

void CUpdateWorkers::Install(const InstallJob& job, sys::Event& exit) {
  const int k = job.index;
  if (!job.rerun) {
    sys::DebugOut("下载成功\n");
    // Wait returning true means exit was set during the pause, so a stop at that point ends the
    // install with nothing posted.
    if (exit.Wait(options_.installDelayMs)) return;
    post_([k](IUpdateEvents& e) { e.OnInstallStarted(k); });
  }
  // A checksum from the service must match whatever happens to the file next.
  if (!job.expectedSha256.empty() && Lower(job.expectedSha256) != Lower(job.actualSha256)) {
    std::error_code ec;
    std::filesystem::remove(job.file, ec);
    sys::DebugOutF("update item %d: checksum mismatch, %s removed", k, job.file.string().c_str());
    post_([k](IUpdateEvents& e) { e.OnChecksumMismatch(k); });
    return;
  }
  std::string why;
  // deviceId 1 and unverified files go to the desktop opener instead of being run. When a hash was
  // expected, this point is reached only after the checksum matched above.
  if (job.deviceId == 1 || job.expectedSha256.empty()) {
    // Not verified, or meant to be seen: the user's desktop opens it and the
    // user decides.
    if (HandToDesktop(job.file, options_.desktopOpener, &why)) {
      post_([k](IUpdateEvents& e) { e.OnHandedOver(k); });
    } else {
      post_([k, why](IUpdateEvents& e) { e.OnInstallerStartFailed(k, why); });
    }
    return;
  }
  // A run again comes a while after the download: the file is hashed once
  // more right before it runs, and one that changed on disk meanwhile is not
  // run at all.
  if (job.rerun) {
    const std::string now = net::FileSha256(job.file);
    if (Lower(now) != Lower(job.expectedSha256)) {
      std::error_code ec;
      std::filesystem::remove(job.file, ec);
      sys::DebugOutF("update item %d: %s changed on disk since its download (sha256 %s); not run, removed", k,
                     job.file.string().c_str(), now.empty() ? "unreadable" : now.c_str());
      post_([k](IUpdateEvents& e) { e.OnInstallerStartFailed(k, "the installer changed on disk since its download"); });
      return;
    }
  }
  InstallerState().store(1);
  std::unique_ptr<InstallerProcess> process = InstallerProcess::Start(job.file, &why);
  if (!process) {
    post_([k, why](IUpdateEvents& e) { e.OnInstallerStartFailed(k, why); });
    return;
  }
  // No status means exit was set first: the installer is left running and no event is posted.
  const std::optional<int> status = process->Wait(exit);
  if (!status) {
    sys::DebugOutF("update item %d: installer %d left running", k, static_cast<int>(process->Pid()));
    return;
  }
  const int s = *status;
  post_([k, s](IUpdateEvents& e) { e.OnInstallerEnded(k, s); });
}

}  // namespace shell
