using System;
using System.Drawing;
using System.Runtime.InteropServices;

namespace Orvane.Tessaro.Runtime;

public static unsafe partial class Marshaler
{
    private const uint BiRgb = 0;
    private const uint BiBitfields = 3;
    private const int HeaderSize = 40;

    [StructLayout(LayoutKind.Sequential)]
    private struct BitmapInfoHeader
    {
        public uint Size;
        public int Width;
        public int Height;
        public ushort Planes;
        public ushort BitCount;
        public uint Compression;
        public uint SizeImage;
        public int XPelsPerMeter;
        public int YPelsPerMeter;
        public uint ClrUsed;
        public uint ClrImportant;
    }

    /// <summary>
    /// A bitmap from a packed device-independent bitmap (header, masks or colour
    /// table, bits); null for a zero pointer. A header this cannot read throws
    /// <see cref="ArgumentException"/> before anything past it is read.
    /// </summary>
    public static Bitmap? BitmapInfoToBitmap(IntPtr packedDib)
    {
        if (packedDib == IntPtr.Zero)
            return null;
        BitmapInfoHeader h = *(BitmapInfoHeader*)packedDib;
        int colours = CheckHeader(h);
        bool masks = h.Compression == BiBitfields;
        byte* table = (byte*)packedDib + HeaderSize + (masks ? 12 : 0);
        var palette = new Color[colours];
        for (int i = 0; i < colours; ++i)
            palette[i] = Color.FromArgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
        uint[]? maskValues = masks ? new ReadOnlySpan<uint>((byte*)packedDib + HeaderSize, 3).ToArray() : null;

        nint section = RuntimeAbi.Bitmap_CreateSection(packedDib, out nint bits);
        if (section == 0)
            throw new InvalidOperationException("No DIB section could be made for the bitmap.");
        var bitmap = new Bitmap(section, palette, maskValues) { HasOwnMasks = masks };
        byte* source = table + 4 * colours;
        for (int line = 0; line < bitmap.Height; ++line)
            Buffer.MemoryCopy(source + line * bitmap.Stride, (byte*)bits + line * bitmap.Stride, bitmap.Stride, bitmap.Stride);
        return bitmap;
    }

    /// <summary>
    /// A packed device-independent bitmap of <paramref name="bitmap"/>: its own bit
    /// count, its masks and colour table where it has them, then its lines. The
    /// caller frees it with <see cref="Marshal.FreeHGlobal"/>.
    /// </summary>
    public static IntPtr BitmapToBitmapInfo(Bitmap bitmap)
    {
        ArgumentNullException.ThrowIfNull(bitmap);
        if (bitmap.IsDisposed)
            throw new InvalidOperationException("A disposed bitmap has no bits to pack.");
        Color[] palette = bitmap.Palette;
        int maskBytes = bitmap.HasOwnMasks ? 12 : 0;
        int imageBytes = bitmap.Stride * bitmap.Height;
        nint packed = Marshal.AllocHGlobal(HeaderSize + maskBytes + 4 * palette.Length + imageBytes);
        var h = (BitmapInfoHeader*)packed;
        *h = new BitmapInfoHeader
        {
            Size = HeaderSize,
            Width = bitmap.Width,
            Height = bitmap.IsTopDown ? -bitmap.Height : bitmap.Height,
            Planes = 1,
            BitCount = (ushort)bitmap.BitsPerPixel,
            Compression = bitmap.HasOwnMasks ? BiBitfields : BiRgb,
            SizeImage = (uint)imageBytes,
            ClrUsed = (uint)palette.Length,
        };
        byte* next = (byte*)packed + HeaderSize;
        if (bitmap.HasOwnMasks)
        {
            bitmap.Masks.AsSpan().CopyTo(new Span<uint>(next, 3));
            next += 12;
        }
        foreach (Color c in palette)
        {
            next[0] = c.B;
            next[1] = c.G;
            next[2] = c.R;
            next[3] = 0;
            next += 4;
        }
        Buffer.MemoryCopy((void*)bitmap.Bits, next, imageBytes, imageBytes);
        return packed;
    }

    // The number of colour table entries the header promises; throws for a header that cannot be read.
    private static int CheckHeader(in BitmapInfoHeader h)
    {
        if (h.Size != HeaderSize)
            throw new ArgumentException($"A bitmap header is {HeaderSize} bytes, not {h.Size}.", "packedDib");
        if (h.Planes != 1)
            throw new ArgumentException($"A bitmap has one plane, not {h.Planes}.", "packedDib");
        if (h.BitCount is not (1 or 4 or 8 or 16 or 24 or 32))
            throw new ArgumentException($"{h.BitCount} bits per pixel cannot be read.", "packedDib");
        bool bitfields = h.Compression == BiBitfields && h.BitCount is 16 or 32;
        if (h.Compression != BiRgb && !bitfields)
            throw new ArgumentException($"Compression {h.Compression} at {h.BitCount} bits cannot be read.", "packedDib");
        if (h.Width <= 0)
            throw new ArgumentException($"A bitmap's width must be positive, not {h.Width}.", "packedDib");
        if (h.Height == 0 || h.Height == int.MinValue)
            throw new ArgumentException($"A bitmap's height cannot be {h.Height}.", "packedDib");
        if (h.BitCount > 8)
            return 0;
        uint most = 1u << h.BitCount;
        if (h.ClrUsed > most)
            throw new ArgumentException($"{h.ClrUsed} colours do not fit {h.BitCount} bits.", "packedDib");
        return h.ClrUsed == 0 ? (int)most : (int)h.ClrUsed;
    }
}
