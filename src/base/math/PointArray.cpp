#include "base/math/PointArray.h"

#include "base/AStream.h"

namespace {

// One point: three bare numbers in the classic syntax, "(x y z)" in any other.
// A read succeeds with one item; a write answers the count of characters.
bool PointIo(AStream& s, Point3<float>& p)
{
    const bool bare = s.syntax == AStream::syntaxClassic;
    const bool reading = s.getDirection() != AStream::writing;
    if (!bare && s.Sep('(') < 0)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int r = s.io(p[i]);
        if (reading ? r != 1 : r < 0)
            return false;
    }
    return bare || s.Sep(')') >= 0;
}

}  // namespace

int BasicPointArray::io(AStream& s)
{
    if (s.BeginList() < 0)
        return s.getStatus();

    if (s.getDirection() == AStream::writing) {
        for (int i = 0; i < getLength(); ++i) {
            if (i > 0)
                s.ListSep();
            if (i % 5 == 4)
                s.nl();
            PointIo(s, (*this)[i]);
        }
    } else {
        Resize(0, false, false);
        for (;;) {
            int c = s.Skip();
            if (c < 0 || c == static_cast<unsigned char>(s.listClose))
                break;
            // Points after the first may come behind a list separator.
            if (getLength() > 0 && c == static_cast<unsigned char>(s.listSep)) {
                s.Sep(s.listSep);
                c = s.Skip();
                if (c < 0 || c == static_cast<unsigned char>(s.listClose))
                    break;
            }
            Point3<float> p;
            if (!PointIo(s, p)) {
                // Nothing sensible follows; stop rather than spin on the same text.
                s.Error("Point expected");
                break;
            }
            const int n = getLength();
            if (n == getCapacity()) {
                Resize(n + n / 2 + 8, false, false);
                Resize(n, false, false);
            }
            Append(p);
        }
    }
    s.EndList();
    return s.getStatus();
}

void PointArray::Mult(const Matrix& m)
{
    if (m.kind == MK_IDENTITY)
        return;
    for (int i = 0; i < getLength(); ++i)
        (*this)[i] = m * (*this)[i];
}

void PointArray::Normalize()
{
    for (int i = 0; i < getLength(); ++i)
        (*this)[i].Normalize();
}

int PointArray::FindNearest(const Point3<float>& p, float& distance2) const
{
    float best = 1e30f;
    int index = -1;
    for (int i = getLength() - 1; i >= 0; --i) {
        const float d = ((*this)[i] - p).Length2();
        if (d < 9e-6f) {
            distance2 = d;
            return i;
        }
        if (d < best) {
            best = d;
            index = i;
        }
    }
    distance2 = best;
    return index;
}
