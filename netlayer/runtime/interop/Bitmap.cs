using System;
using System.Drawing;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Runtime;

/// <summary>
/// A device-independent bitmap over a DIB section: its size, bit count, line
/// length, palette (up to 8 bits) and pixels. Lines run bottom-up unless
/// <see cref="IsTopDown"/>.
/// </summary>
public sealed unsafe class Bitmap : IDisposable
{
    private readonly Color[] m_palette;
    private readonly uint[] m_masks;  // red, green, blue at 16 and 32 bits
    private nint m_section;

    internal Bitmap(nint section, Color[] palette, uint[]? masks)
    {
        Interop.CheckBool(RuntimeAbi.Bitmap_SectionInfo(section, out int width, out int height, out int stride,
            out int bits, out nint data));
        m_section = section;
        Width = width;
        Height = Math.Abs(height);
        IsTopDown = height < 0;
        Stride = stride;
        BitsPerPixel = bits;
        Bits = data;
        m_palette = palette;
        m_masks = masks ?? (bits == 16 ? [0x7C00u, 0x03E0u, 0x001Fu] : [0xFF0000u, 0xFF00u, 0xFFu]);
    }

    public int Width { get; }
    public int Height { get; }
    public int BitsPerPixel { get; }
    public int Stride { get; }
    public bool IsTopDown { get; }
    internal nint Bits { get; }
    internal uint[] Masks => m_masks;
    internal bool HasOwnMasks { get; init; }

    /// <summary>The colour table: entries for up to 8 bits, empty above.</summary>
    public Color[] Palette => (Color[])m_palette.Clone();

    /// <summary>The bitmap's lines as they lie in memory, <see cref="Stride"/> bytes each.</summary>
    public byte[] GetBits()
    {
        CheckLive();
        return new ReadOnlySpan<byte>((void*)Bits, Stride * Height).ToArray();
    }

    /// <summary>The colour at (x, y), y counted from the top.</summary>
    public Color GetPixel(int x, int y)
    {
        CheckLive();
        if ((uint)x >= (uint)Width)
            throw new ArgumentOutOfRangeException(nameof(x));
        if ((uint)y >= (uint)Height)
            throw new ArgumentOutOfRangeException(nameof(y));
        byte* line = (byte*)Bits + (IsTopDown ? y : Height - 1 - y) * Stride;
        switch (BitsPerPixel)
        {
            case 1:
            case 4:
            case 8:
                int perByte = 8 / BitsPerPixel;
                int shift = 8 - BitsPerPixel * (x % perByte + 1);
                int index = (line[x / perByte] >> shift) & ((1 << BitsPerPixel) - 1);
                return index < m_palette.Length ? m_palette[index] : Color.Black;
            case 16:
                return FromMasks(*(ushort*)(line + 2 * x));
            case 24:
                return Color.FromArgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
            default:
                return FromMasks(*(uint*)(line + 4 * x));
        }
    }

    public void Dispose()
    {
        if (m_section == 0)
            return;
        RuntimeAbi.Bitmap_DeleteSection(m_section);
        m_section = 0;
    }

    internal bool IsDisposed => m_section == 0;

    private void CheckLive() => ObjectDisposedException.ThrowIf(m_section == 0, this);

    private Color FromMasks(uint value) =>
        Color.FromArgb(Channel(value, m_masks[0]), Channel(value, m_masks[1]), Channel(value, m_masks[2]));

    private static int Channel(uint value, uint mask)
    {
        if (mask == 0)
            return 0;
        int shift = System.Numerics.BitOperations.TrailingZeroCount(mask);
        uint max = mask >> shift;
        return (int)(((value & mask) >> shift) * 255 / max);
    }
}
