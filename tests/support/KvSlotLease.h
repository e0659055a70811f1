#pragma once
// Lends a process-wide pointer slot (a service the program installs once at
// start-up) to a test's own object and gives back what the slot held before.
// A test that left its slot empty instead would lose the program's object
// (a leak, and a later test in the same process would meet no service).
// Header only.

namespace kvtest {

template <typename T>
class SlotLease {
public:
    SlotLease() = default;
    SlotLease(const SlotLease &) = delete;
    SlotLease &operator=(const SlotLease &) = delete;
    // Declare the lease after the lent object, so that the slot is given back
    // before the object goes.
    ~SlotLease() { giveBack(); }

    // Puts value into slot; a slot already lent is given back first.
    void lend(T *&slot, T *value)
    {
        giveBack();
        m_slot = &slot;
        m_found = slot;
        slot = value;
    }
    // Puts back what the slot held when it was lent.
    void giveBack()
    {
        if (!m_slot)
            return;
        *m_slot = m_found;
        m_slot = nullptr;
        m_found = nullptr;
    }

private:
    T **m_slot = nullptr;
    T *m_found = nullptr;
};

} // namespace kvtest
