#include "platform/linux/update/qt_downloads.h"

#include <QMetaObject>

namespace pulsator::qt {

QtDownloads::QtDownloads(std::string ca_file)
    : ca_file_(std::move(ca_file)), context_(std::make_unique<QObject>()) {}

QtDownloads::~QtDownloads() {
  cancel_ = true;
  for (std::thread& thread : threads_) thread.join();
}

void QtDownloads::Start(const std::string& url, const std::string& file, std::uint64_t max_bytes, Done done,
                        Progress progress) {
  cancel_ = false;
  QObject* context = context_.get();
  threads_.emplace_back([this, url, file, max_bytes, context, done = std::move(done),
                         progress = std::move(progress)] {
    posix::DownloadOptions options;
    options.max_bytes = max_bytes;
    options.ca_file = ca_file_;
    options.cancel = &cancel_;
    options.partial_files = &partial_files_;
    if (progress) {
      options.progress = [context, progress](std::uint64_t received, std::uint64_t total) {
        QMetaObject::invokeMethod(context, [progress, received, total] { progress(received, total); },
                                  Qt::QueuedConnection);
      };
    }
    posix::DownloadResult result = posix::Download(url, file, options);
    QMetaObject::invokeMethod(context, [done, result] { done(result); }, Qt::QueuedConnection);
  });
}

}  // namespace pulsator::qt
