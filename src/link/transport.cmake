# The meter commands and the production serial port.
target_sources(tw_link PRIVATE
    MeterClock.h
    MeterCommands.cpp
    QtSerialPortAdapter.h QtSerialPortAdapter.cpp
    SystemPortFactory.h SystemPortFactory.cpp
    WhenLineFree.h WhenLineFree.cpp
)
