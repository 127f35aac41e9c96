# The system-information programs the About box's System Info button can
# start, in order of preference. An install (install_hive.cmake) and the
# package's maintainer scripts (packaging/) look for them by these names.
set(PIXMORA_SYSINFO_PROGRAMS hardinfo2 hardinfo kinfocenter gnome-system-monitor mate-system-monitor)
