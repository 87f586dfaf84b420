#pragma once
// The endpoint key of the AI settings, kept in the desktop's Secret Service (the user's keyring)
// and never written anywhere in the clear.
#include <optional>
#include <string>

namespace tavik::services {

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  virtual std::optional<std::string> read() = 0;
  virtual void store(const std::string& key) = 0;
  virtual void remove() = 0;  // fine when nothing is stored
};

// Through libsecret. Failures, a missing Secret Service among them, throw CommandError with a text
// the page can show.
class SecretServiceKeyStore : public KeyStore {
 public:
  std::optional<std::string> read() override;
  void store(const std::string& key) override;
  void remove() override;
};

}  // namespace tavik::services
