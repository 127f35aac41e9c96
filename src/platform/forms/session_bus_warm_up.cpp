#include "platform/forms/internal/session_bus_warm_up.h"

#include <system_error>

#include <QDBusConnection>

namespace forms {

std::jthread WarmUpSessionBus() {
  // The toolkit keeps the one session connection, a failed one too; a caller
  // that comes while it is being made waits for it rather than making another.
  try {
    return std::jthread([] { (void)QDBusConnection::sessionBus(); });
  } catch (const std::system_error&) {
    return {};  // no thread to spare: the toolkit connects when it first asks
  }
}

}  // namespace forms
