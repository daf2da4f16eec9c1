#pragma once
// How the per-vertex attribute nodes hand their value arrays to geometry: the value count, the
// floats per value, the distance in bytes between values and the first float of the field's
// storage (valid until the field next changes). Answers 1 when there is at least one value.

template <class Field>
int SnGetFieldData(const Field& field, int& count, int& dimension, int& stride, const float*& data)
{
    using Value = typename Field::Value;
    count = field.getNum();
    dimension = int(sizeof(Value) / sizeof(float));
    stride = int(sizeof(Value));
    data = count > 0 && field.getValues() ? &(*field.getValues())[0] : nullptr;
    return data ? 1 : 0;
}
