#pragma once

// Hardware video decoding. The player decodes in software on this platform.
class kvGpuDec {
public:
    static bool isSupportGpuDec() { return false; }
};
