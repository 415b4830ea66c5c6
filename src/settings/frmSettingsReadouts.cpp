// The settings window's readouts, shown only while somebody can see them.

#include "settings/frmSettings.h"

#include "ui/Controls.h"

#include <QLabel>

namespace corvalo {

// The name is what /proc/cpuinfo says, which anybody who can make up a /proc tree writes.
void frmSettings::setProcessorModel(const QString& name) {
    lblCPU[1]->setToolTip(plainToolTip(name));
}

void frmSettings::prepareToShow() {
    preparingToShow_ = true;
    readouts_.showPending();
    preparingToShow_ = false;
    keepOuterSize();
}

bool frmSettings::readoutsShown() const {
    return isVisible() || preparingToShow_;
}

void frmSettings::setCpuPercentText(const QString& text) {
    readouts_.setCpuPercentText(text);
}

void frmSettings::setCpuReading(std::int32_t reading) {
    readouts_.setCpuReading(reading);
}

void frmSettings::UpdateProcessorReadouts(const SystemInfo& info) {
    readouts_.updateProcessor(info);
}

void frmSettings::UpdateMemoryReadouts(int series, const MemoryCounts& counts) {
    readouts_.updateMemory(series, counts);
}

} // namespace corvalo
