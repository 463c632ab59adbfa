#pragma once
// The metrics of the page device the section graphic is laid out on: the default printer's page,
// or the virtual A4 page at 600 dpi when no printer is installed (canvas::PageMetrics).

#include "canvas/Canvas.h"

#include <cstdint>

namespace hltg {

class DeviceInfo {
public:
    DeviceInfo() : DeviceInfo(canvas::PageMetrics::defaultPrinter()) {}
    explicit DeviceInfo(const canvas::PageMetrics& m) : m_m(m) {}

    const canvas::PageMetrics& metrics() const { return m_m; }
    int32_t HorizontalResolution() const { return m_m.printableWidth; }
    int32_t VerticalResolution() const { return m_m.printableHeight; }
    int32_t HorizontalSize() const { return int32_t(m_m.printableWidth * 25.4 / m_m.dpiX); }
    int32_t VerticalSize() const { return int32_t(m_m.printableHeight * 25.4 / m_m.dpiY); }
    int32_t PhysicalPageWidth() const { return m_m.pageWidth; }
    int32_t PhysicalPageHeight() const { return m_m.pageHeight; }
    int32_t PhysicalLeftMargin() const { return m_m.offsetX; }
    int32_t PhysicalTopMargin() const { return m_m.offsetY; }
    int32_t PhysicalRightMargin() const { return m_m.pageWidth - m_m.printableWidth - m_m.offsetX; }
    int32_t PhysicalBottomMargin() const { return m_m.pageHeight - m_m.printableHeight - m_m.offsetY; }
    double HorizontalPixelPerInch() const { return m_m.dpiX; }
    double VerticalPixelPerInch() const { return m_m.dpiY; }
    double HorizontalPixelPerMillimeter() const { return m_m.dpiX / 25.4; }
    double VerticalPixelPerMillimeter() const { return m_m.dpiY / 25.4; }

private:
    canvas::PageMetrics m_m;
};

} // namespace hltg
