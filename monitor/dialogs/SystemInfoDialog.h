// frmSystem: mainboard, processor, memory and BIOS facts, read once at load.
#pragma once


#include <memory>

#include "SystemInfoRules.h"
#include "RulesDialog.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace velmon {

// Twips of the form's design to pixels at 96 dpi.
constexpr int twips(int t) { return t / 15; }

class SystemInfoDialog final : public RulesDialog {
public:
    SystemInfoDialog(SensorPort& sensors, dialogs::MemoryPort& memory, QWidget* parent = nullptr);
    ~SystemInfoDialog() override;

    QGroupBox* frame1() const { return frame1_; }
    QGroupBox* frame2() const { return frame2_; }
    QLabel* lblMBManufacturer() const { return manufacturer_; }
    QLabel* lblMBProduct() const { return product_; }
    QLabel* lblCPU() const { return cpu_; }
    QLabel* lblMemory() const { return memory_; }
    QLabel* lblBIOSVendor() const { return biosVendor_; }
    QLabel* lblBIOSVersion() const { return biosVersion_; }
    QPushButton* cmdOK() const { return cmdOK_; }

private:
    // Closing undoes nothing: the dialog only reads.
    void unload() override {}

    dialogs::SystemInfoRules rules_;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QLabel* manufacturer_ = nullptr;
    QLabel* product_ = nullptr;
    QLabel* cpu_ = nullptr;
    QLabel* memory_ = nullptr;
    QLabel* biosVendor_ = nullptr;
    QLabel* biosVersion_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};

}  // namespace velmon
