#pragma once
// The certificates every connection trusts: the system's store (libcurl's
// built-in bundle and folder) loaded once per process and shared by all
// connections, so a request does not parse the whole bundle again; for tests,
// one extra certificate file beside it.

#include <filesystem>

struct x509_store_st;

namespace net {

// A new reference to the store for this extra file (empty: the system's
// store alone); the caller releases it with X509_STORE_free. nullptr when not
// even the system's store could be loaded, or the extra file holds no
// certificate: the connection then trusts nothing and fails.
x509_store_st* SharedTrustStore(const std::filesystem::path& extraCaFile);

}  // namespace net
