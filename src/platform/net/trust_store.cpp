/*
 * Builds the X509 certificate stores that TLS connections verify against, one per extra CA file
 * path, and hands out new references to them. SharedTrustStore looks a store up by path under a
 * mutex. On first use it loads the store from libcurl's default certificate locations plus the
 * optional extra PEM file. A failed load leaves null in the map and is tried again on the next
 * call. The map itself is never destroyed, so cached stores stay valid for the life of the
 * process.
 */
#include "platform/net/trust_store.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace net {

namespace {

struct SystemPaths {
  std::string file;
  std::string dir;
};

// Where this libcurl looks for the system's certificates by default.
const SystemPaths& DefaultPaths() {
  // Asks a throw-away easy handle once for its built-in CA file and folder. Each stays empty when
  // this libcurl has none.
  static const SystemPaths paths = [] {
    SystemPaths p;
    if (CURL* easy = curl_easy_init()) {
      char* text = nullptr;
      if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &text) == CURLE_OK && text != nullptr) p.file = text;
      text = nullptr;
      if (curl_easy_getinfo(easy, CURLINFO_CAPATH, &text) == CURLE_OK && text != nullptr) p.dir = text;
      curl_easy_cleanup(easy);
    }
    return p;
  }();
  return paths;
}

// Counts the certificates read and accepted. Reading stops at the first block that is not a
// certificate, and a file that cannot be opened gives 0.
int AddPemFile(X509_STORE* store, const std::filesystem::path& file) {
  FILE* f = std::fopen(file.c_str(), "r");
  if (f == nullptr) return 0;
  int added = 0;
  while (X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  std::fclose(f);
  return added;
}

X509_STORE* LoadStore(const std::filesystem::path& extra) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  const SystemPaths& paths = DefaultPaths();
  bool any = false;
  // any records whether at least one system source loaded; one failing source does not stop the
  // other.
  if (!paths.file.empty()) any = X509_STORE_load_file(store, paths.file.c_str()) == 1 || any;
  // The folder is looked up by subject hash when a chain needs it.
  if (!paths.dir.empty()) any = X509_STORE_load_path(store, paths.dir.c_str()) == 1 || any;
  if (!extra.empty()) {
    // An extra file that yields no certificate fails the whole store, so a configured test
    // certificate is never quietly left out.
    if (AddPemFile(store, extra) == 0) {
      X509_STORE_free(store);
      return nullptr;
    }
    any = true;
  }
  if (!any) {
    X509_STORE_free(store);
    return nullptr;
  }
  // As libcurl sets up its own store.
  X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  return store;
}

}  // namespace

x509_store_st* SharedTrustStore(const std::filesystem::path& extraCaFile) {
  static std::mutex mutex;
  static std::map<std::string, X509_STORE*>* stores = new std::map<std::string, X509_STORE*>;
  std::lock_guard lock(mutex);
  X509_STORE*& store = (*stores)[extraCaFile.string()];
  if (store == nullptr) store = LoadStore(extraCaFile);
  // Each caller gets its own reference and must free it; the map keeps the original one.
  if (store == nullptr || X509_STORE_up_ref(store) != 1) return nullptr;
  return store;
}

}  // namespace net
