#pragma once
// Switches LC_CTYPE for one test and restores the one before. Besides the
// locales installed on the machine ("C", "C.UTF-8") it can make one in a
// character set of choice with localedef, kept in a folder of its own that
// LOCPATH names while the object lives.
#include <locale.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "support/temp_dir.h"

class scoped_ctype {
 public:
  // An installed locale such as "C" or "C.UTF-8".
  explicit scoped_ctype(const std::string& name) : old_(setlocale(LC_CTYPE, nullptr)) {
    ok_ = setlocale(LC_CTYPE, name.c_str()) != nullptr;
  }
  // A locale built from the POSIX definition and the named charmap ("BIG5").
  static std::optional<scoped_ctype> compiled(const std::string& charmap) {
    auto folder = std::make_shared<temp_dir>();
    const std::string name = "xx_XX." + charmap;
    pid_t pid = fork();
    if (pid == 0) {
      // localedef warns about the categories POSIX leaves out; only its files count.
      execlp("localedef", "localedef", "--quiet", "-i", "POSIX", "-f", charmap.c_str(), folder->file(name).c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const char* before = getenv("LOCPATH");
    std::optional<std::string> old_locpath;
    if (before != nullptr) old_locpath = before;
    setenv("LOCPATH", folder->path().c_str(), 1);
    scoped_ctype switched(name);
    switched.folder_ = folder;
    switched.old_locpath_ = old_locpath;
    switched.owns_locpath_ = true;
    if (!switched.ok_) return std::nullopt;
    return switched;
  }
  scoped_ctype(scoped_ctype&& other) noexcept
      : old_(std::move(other.old_)), ok_(other.ok_), folder_(std::move(other.folder_)),
        old_locpath_(std::move(other.old_locpath_)), owns_locpath_(other.owns_locpath_) {
    other.old_.clear();
    other.owns_locpath_ = false;
  }
  ~scoped_ctype() {
    if (!old_.empty()) setlocale(LC_CTYPE, old_.c_str());
    if (!owns_locpath_) return;
    if (old_locpath_) setenv("LOCPATH", old_locpath_->c_str(), 1);
    else unsetenv("LOCPATH");
  }
  scoped_ctype(const scoped_ctype&) = delete;
  scoped_ctype& operator=(const scoped_ctype&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
  std::shared_ptr<temp_dir> folder_;
  std::optional<std::string> old_locpath_;
  bool owns_locpath_ = false;
};
