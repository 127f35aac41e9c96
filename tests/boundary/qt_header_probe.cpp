// Program code that uses Qt directly: must not build.
#include <QString>

int ProbeLength();
int ProbeLength() { return QString("x").size(); }
