#pragma once

#include <unistd.h>

// While it lives, file permissions count for this process: run as root, it becomes "nobody" in
// its real and effective ids, keeping root only as the saved id to return to (root ignores
// permission bits, so an unreadable file would read fine); as anybody else it changes nothing.
// The folders such a test uses must be open to that user.
class AsOrdinaryUser {
public:
    static constexpr uid_t Nobody = 65534;

    AsOrdinaryUser() {
        if (::geteuid() == 0 && ::setresgid(Nobody, Nobody, 0) == 0 &&
            ::setresuid(Nobody, Nobody, 0) == 0)
            switched_ = true;
    }
    ~AsOrdinaryUser() {
        if (switched_ && ::setresuid(0, 0, 0) == 0)
            (void)::setresgid(0, 0, 0);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // False when root could not give up its rights: a permission test must then be skipped.
    bool permissionsCount() const { return switched_ || ::geteuid() != 0; }

private:
    bool switched_ = false;
};
