using System;
using System.Drawing;
using System.IO;
using System.Runtime.InteropServices;
using Xunit;

namespace Orvane.Tessaro.Runtime.Tests;

// Writes BMP files the way the format lays them out, independently of the reader.
internal static class BmpWriter
{
    public sealed record Image(int Width, int Height, int Bits, uint Compression, uint[]? Masks, Color[] Palette,
        uint ColoursUsed, Func<int, int, uint> Value, Func<int, int, Color> Expected);

    // The file's bytes: file header, info header, masks, colour table, lines bottom-up (top-down for a negative height).
    public static byte[] Write(Image image)
    {
        int rows = Math.Abs(image.Height);
        int stride = (image.Width * image.Bits + 31) / 32 * 4;
        var body = new MemoryStream();
        var w = new BinaryWriter(body);
        w.Write(40u);
        w.Write(image.Width);
        w.Write(image.Height);
        w.Write((ushort)1);
        w.Write((ushort)image.Bits);
        w.Write(image.Compression);
        w.Write((uint)(stride * rows));
        w.Write(2835);
        w.Write(2835);
        w.Write(image.ColoursUsed);
        w.Write(0u);
        foreach (uint m in image.Masks ?? [])
            w.Write(m);
        foreach (Color c in image.Palette)
            w.Write(new[] { c.B, c.G, c.R, (byte)0 });
        for (int r = 0; r < rows; ++r)
        {
            int y = image.Height > 0 ? rows - 1 - r : r;
            var line = new byte[stride];
            for (int x = 0; x < image.Width; ++x)
            {
                uint v = image.Value(x, y);
                int bit = x * image.Bits;
                if (image.Bits < 8)
                    line[bit / 8] |= (byte)(v << (8 - image.Bits - bit % 8));
                else
                    for (int b = 0; b < image.Bits / 8; ++b)
                        line[bit / 8 + b] = (byte)(v >> (8 * b));
            }
            w.Write(line);
        }
        var file = new MemoryStream();
        var f = new BinaryWriter(file);
        f.Write((byte)'B');
        f.Write((byte)'M');
        f.Write((uint)(14 + body.Length));
        f.Write(0u);
        f.Write((uint)(14 + 40 + 4 * ((image.Masks?.Length ?? 0) + image.Palette.Length)));
        f.Write(body.ToArray());
        return file.ToArray();
    }

    private static Color[] Ramp(int n)
    {
        var p = new Color[n];
        for (int i = 0; i < n; ++i)
            p[i] = Color.FromArgb((i * 97) & 255, 255 - i * 255 / Math.Max(1, p.Length - 1), (i * 31) & 255);
        return p;
    }

    private static int Scale(uint v, int max) => (int)(v * 255 / (uint)max);

    public static Image Sample(int bits, uint compression = 0, int height = 3, uint coloursUsed = 0)
    {
        const int width = 7;  // odd: every depth pads its lines
        switch (bits)
        {
            case 1:
            case 4:
            case 8:
                Color[] palette = Ramp(coloursUsed == 0 ? 1 << bits : (int)coloursUsed);
                uint Index(int x, int y) => (uint)((x * 5 + y * 3) % palette.Length);
                return new Image(width, height, bits, 0, null, palette, coloursUsed, Index, (x, y) => palette[Index(x, y)]);
            case 16 when compression == 3:
                return new Image(width, height, 16, 3, [0xF800, 0x07E0, 0x001F], [], 0,
                    (x, y) => (uint)((x * 4) << 11 | (y * 20) << 5 | (x + y)),
                    (x, y) => Color.FromArgb(Scale((uint)(x * 4), 31), Scale((uint)(y * 20), 63), Scale((uint)(x + y), 31)));
            case 16:
                return new Image(width, height, 16, 0, null, [], 0,
                    (x, y) => (uint)((x * 4) << 10 | (y * 9) << 5 | (x + y)),
                    (x, y) => Color.FromArgb(Scale((uint)(x * 4), 31), Scale((uint)(y * 9), 31), Scale((uint)(x + y), 31)));
            default:
                uint[]? masks = compression == 3 ? [0x0000FF00u, 0x00FF0000u, 0xFF000000u] : null;
                return new Image(width, height, bits, compression, masks, [], 0,
                    (x, y) => masks == null
                        ? (uint)((x * 30) << 16 | (y * 80) << 8 | (x * y * 10))
                        : (uint)((x * 30) << 8 | (y * 80) << 16 | (x * y * 10) << 24),
                    (x, y) => Color.FromArgb(x * 30, y * 80, x * y * 10));
        }
    }
}

[Collection("DeferredRelease")]
public unsafe class BitmapTests
{
    // A packed bitmap: the file without its 14-byte file header, in unmanaged memory.
    private static nint Packed(byte[] file)
    {
        nint p = Marshal.AllocHGlobal(file.Length - 14);
        Marshal.Copy(file, 14, p, file.Length - 14);
        return p;
    }

    private static Bitmap Read(BmpWriter.Image image)
    {
        nint packed = Packed(BmpWriter.Write(image));
        try
        {
            return Marshaler.BitmapInfoToBitmap(packed)!;
        }
        finally
        {
            Marshal.FreeHGlobal(packed);
        }
    }

    private static void AssertPixels(BmpWriter.Image image, Bitmap bitmap)
    {
        Assert.Equal((image.Width, Math.Abs(image.Height), image.Bits), (bitmap.Width, bitmap.Height, bitmap.BitsPerPixel));
        for (int y = 0; y < bitmap.Height; ++y)
            for (int x = 0; x < bitmap.Width; ++x)
                Assert.Equal(image.Expected(x, y).ToArgb(), bitmap.GetPixel(x, y).ToArgb());
    }

    public static TheoryData<int, uint, int, uint, int> Depths => new()
    {
        // bits, compression, height, colours used, palette entries
        { 1, 0, 3, 0, 2 },
        { 4, 0, 3, 0, 16 },
        { 4, 0, 3, 9, 9 },
        { 8, 0, 3, 0, 256 },
        { 8, 0, -3, 0, 256 },
        { 16, 0, 3, 0, 0 },
        { 16, 3, 3, 0, 0 },
        { 24, 0, 3, 0, 0 },
        { 24, 0, -3, 0, 0 },
        { 32, 0, 3, 0, 0 },
        { 32, 3, 3, 0, 0 },
    };

    [Theory]
    [MemberData(nameof(Depths))]
    public void APackedBitmapReadsPixelExact(int bits, uint compression, int height, uint coloursUsed, int entries)
    {
        BmpWriter.Image image = BmpWriter.Sample(bits, compression, height, coloursUsed);
        using Bitmap bitmap = Read(image);
        Assert.Equal(entries, bitmap.Palette.Length);
        Assert.Equal(height < 0, bitmap.IsTopDown);
        Assert.Equal((image.Width * bits + 31) / 32 * 4, bitmap.Stride);
        AssertPixels(image, bitmap);
    }

    [Theory]
    [MemberData(nameof(Depths))]
    public void BitmapToBitmapInfoRoundTrips(int bits, uint compression, int height, uint coloursUsed, int entries)
    {
        BmpWriter.Image image = BmpWriter.Sample(bits, compression, height, coloursUsed);
        using Bitmap first = Read(image);
        nint packed = Marshaler.BitmapToBitmapInfo(first);
        try
        {
            using Bitmap second = Marshaler.BitmapInfoToBitmap(packed)!;
            Assert.Equal(entries, second.Palette.Length);
            Assert.Equal(first.GetBits(), second.GetBits());
            AssertPixels(image, second);
        }
        finally
        {
            Marshal.FreeHGlobal(packed);
        }
    }

    public static TheoryData<string, int, uint> BadHeaders => new()
    {
        // field, offset in the header, value
        { "size 12", 0, 12 },
        { "size 124", 0, 124 },
        { "width 0", 4, 0 },
        { "width -7", 4, unchecked((uint)-7) },
        { "height 0", 8, 0 },
        { "planes 2", 12, 2 | (8u << 16) },
        { "bits 7", 12, 1 | (7u << 16) },
        { "bits 2", 12, 1 | (2u << 16) },
        { "run-length", 16, 1 },
        { "bitfields at 8 bits", 16, 3 },
        { "257 colours at 8 bits", 32, 257 },
    };

    [Theory]
    [MemberData(nameof(BadHeaders))]
    public void AHeaderThatCannotBeReadThrowsAndMakesNoSection(string what, int offset, uint value)
    {
        nint packed = Packed(BmpWriter.Write(BmpWriter.Sample(8)));
        try
        {
            *(uint*)(packed + offset) = value;
            int live = RuntimeTestAbi.Dibs_Live();
            var e = Assert.Throws<ArgumentException>(() => Marshaler.BitmapInfoToBitmap(packed));
            Assert.Equal("packedDib", e.ParamName);
            Assert.True(live == RuntimeTestAbi.Dibs_Live(), $"{what}: a section was made");
        }
        finally
        {
            Marshal.FreeHGlobal(packed);
        }
    }

    [Fact]
    public void NoPointerIsNoBitmapAndARefusedSectionThrows()
    {
        Assert.Null(Marshaler.BitmapInfoToBitmap(IntPtr.Zero));
        nint packed = Packed(BmpWriter.Write(BmpWriter.Sample(24)));
        try
        {
            RuntimeTestAbi.Dibs_FailNext();
            Assert.Throws<InvalidOperationException>(() => Marshaler.BitmapInfoToBitmap(packed));
        }
        finally
        {
            Marshal.FreeHGlobal(packed);
        }
        Bitmap disposed = Read(BmpWriter.Sample(24));
        disposed.Dispose();
        Assert.Throws<InvalidOperationException>(() => Marshaler.BitmapToBitmapInfo(disposed));
        Assert.Throws<ObjectDisposedException>(() => disposed.GetPixel(0, 0));
    }
}
