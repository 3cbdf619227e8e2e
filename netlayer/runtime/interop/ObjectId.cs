using System;

namespace Orvane.Tessaro.DatabaseServices;

/// <summary>The id of an object in a drawing database: the host's 64-bit value; the null id is zero.</summary>
public readonly struct ObjectId : IEquatable<ObjectId>
{
    private readonly long m_id;

    internal ObjectId(long id) => m_id = id;

    public static ObjectId Null => default;

    public bool IsNull => m_id == 0;

    internal long Value => m_id;

    public bool Equals(ObjectId other) => m_id == other.m_id;

    public override bool Equals(object? obj) => obj is ObjectId other && Equals(other);

    public override int GetHashCode() => m_id.GetHashCode();

    public static bool operator ==(ObjectId left, ObjectId right) => left.m_id == right.m_id;

    public static bool operator !=(ObjectId left, ObjectId right) => left.m_id != right.m_id;

    public override string ToString() => $"({m_id})";
}
