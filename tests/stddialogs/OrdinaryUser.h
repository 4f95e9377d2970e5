// Permission checks do not apply to root. Tests of unreadable directories and
// unwritable folders drop to an ordinary user for a scope when the run is
// root's, and take root back at its end. The effective ids alone change, so
// taking them back always works.
#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace qv::test {

class OrdinaryUser {
public:
  static constexpr uid_t Nobody = 65534;

  OrdinaryUser() {
    if (::geteuid() == 0) {
      if (::setegid(Nobody) == 0) {
        switched_ = ::seteuid(Nobody) == 0;
        if (!switched_) {
          (void)::setegid(0);
        }
      }
    }
  }
  ~OrdinaryUser() {
    if (switched_) {
      (void)::seteuid(0);
      (void)::setegid(0);
    }
  }
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  // Whether permission checks now apply.
  bool active() const { return ::geteuid() != 0; }

private:
  bool switched_ = false;
};

} // namespace qv::test
