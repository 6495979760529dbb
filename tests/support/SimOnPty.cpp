/*
 * Serves the simulated meter on a pseudo-terminal whose factory maps only its TARNWELL_COMn
 * variable to that path.
 */
#include "SimOnPty.h"

#include "SystemPortFactory.h"

// meter_ is built on model_, so model_ must stay declared before it.
SimOnPty::SimOnPty(bool pacing) : meter_(model_) {
    meter_.setPacing(pacing);
    meter_.open();
}

std::unique_ptr<PortFactory> SimOnPty::portFactoryFor(int commPort) const {
    const QString variable = QStringLiteral("TARNWELL_COM%1").arg(commPort);
    const QString device = path();
    return std::make_unique<SystemPortFactory>(
        [variable, device](const QString& name) { return name == variable ? device : QString(); },
        [] { return QList<SystemPortFactory::SystemDevice>(); });
}

std::unique_ptr<SerialPort> SimOnPty::portFor(int commPort) const {
    return portFactoryFor(commPort)->create();
}
