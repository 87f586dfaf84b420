/*
 * Keeps one API key in the desktop's keyring through libsecret. Reading, storing and removing each
 * check the session bus first, then make a blocking call with the same schema and purpose, which
 * together identify the entry. Failures become a CommandError that names the action and the cause.
 */
#include "services/key_store.hpp"

#include <libsecret/secret.h>

#include <memory>

#include "lib/command.hpp"
#include "platform/linux/glib_ptr.hpp"
#include "services/session_bus.hpp"

namespace tavik::services {
namespace {

const SecretSchema* schema() {
  static const SecretSchema kSchema = [] {
    // Zeroed so that the unused attribute slots have a null name, which ends the list.
    SecretSchema s{};
    s.name = "app.tavik.EndpointKey";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &kSchema;
}

// Part of how the entry is found: with another value, keys already stored would no longer match.
constexpr const char* kPurpose = "openai-endpoint";

// Wipes the key's memory as it frees it.
using SecretPtr = std::unique_ptr<gchar, platform::Unreffer<&secret_password_free>>;

[[noreturn]] void raise(const char* action, const std::string& cause) {
  throw CommandError(std::string("無法") + action + " API Key:系統的金鑰圈(Secret Service)無法使用(" + cause +
                     ")。請確認桌面的金鑰圈(例如 GNOME Keyring)已安裝並解鎖。");
}

// Takes over the error and frees it as the exception leaves; the message is copied into the
// exception's text before that.
[[noreturn]] void raise(const char* action, GError* error) {
  const platform::GErrorPtr owned(error);
  raise(action, owned ? owned->message : "沒有說明");
}

void requireSessionBus(const char* action) {
  if (!sessionBusReachable()) raise(action, "沒有桌面工作階段的 D-Bus");
}

}  // namespace

std::optional<std::string> SecretServiceKeyStore::read() {
  requireSessionBus("讀取");
  GError* error = nullptr;
  const SecretPtr secret(secret_password_lookup_sync(schema(), nullptr, &error, "purpose", kPurpose, nullptr));
  if (error != nullptr) raise("讀取", error);
  // No result and no error means that no key is stored, which is not a failure.
  if (!secret) return std::nullopt;
  return std::string(secret.get());
}

void SecretServiceKeyStore::store(const std::string& key) {
  requireSessionBus("儲存");
  GError* error = nullptr;
  // An entry with the same attributes is replaced, so storing again does not pile up keys.
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "Tavik AI endpoint key", key.c_str(), nullptr, &error,
                             "purpose", kPurpose, nullptr);
  if (error != nullptr) raise("儲存", error);
}

void SecretServiceKeyStore::remove() {
  requireSessionBus("刪除");
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "purpose", kPurpose, nullptr);
  // Only the error is looked at: the call also returns false when there was nothing to remove, and
  // that counts as done.
  if (error != nullptr) raise("刪除", error);
}

}  // namespace tavik::services
