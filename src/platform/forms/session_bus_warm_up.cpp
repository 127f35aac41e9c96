#include "platform/forms/internal/session_bus_warm_up.h"

#include <QDBusConnection>

namespace forms {

std::jthread WarmUpSessionBus() {
  // The toolkit keeps the one session connection, a failed one too; a caller
  // that comes while it is being made waits for it rather than making another.
  return std::jthread([] { (void)QDBusConnection::sessionBus(); });
}

}  // namespace forms
