using Orvane.Tessaro.Geometry;
using Xunit;

namespace Orvane.Tessaro.Runtime.Tests;

// Host text and host arrays across the crossing. The buffer count is process-wide.
[Collection("DeferredRelease")]
public class HostTextTests
{
    public static TheoryData<ErrorStatus> Statuses => new() { ErrorStatus.OK, ErrorStatus.InvalidInput, ErrorStatus.KeyNotFound };

    [Theory]
    [MemberData(nameof(Statuses))]
    public void AnOvStringOutIsCopiedAndItsBufferFreedOnceWhateverTheStatus(ErrorStatus status)
    {
        int freed = RuntimeTestAbi.HostText_BuffersFreed();
        if (status == ErrorStatus.OK)
        {
            RuntimeTestAbi.HostText_Name((int)status, out string name);
            Assert.Equal("Probe \u00e9l\u00e9ment", name);
        }
        else
        {
            var e = Assert.Throws<Exception>(() => RuntimeTestAbi.HostText_Name((int)status, out _));
            Assert.Equal(status, e.ErrorStatus);
        }
        Assert.Equal(freed + 1, RuntimeTestAbi.HostText_BuffersFreed());
    }

    [Theory]
    [MemberData(nameof(Statuses))]
    public void AHostBufferOutIsFreedOnceAlsoWhenTheCallFailsAfterFillingIt(ErrorStatus status)
    {
        int freed = RuntimeTestAbi.HostText_BuffersFreed();
        if (status == ErrorStatus.OK)
        {
            RuntimeTestAbi.HostText_Notes((int)status, out string notes, out int length);
            Assert.Equal("host notes", notes);
            Assert.Equal(notes.Length, length);
        }
        else
        {
            var e = Assert.Throws<Exception>(() => RuntimeTestAbi.HostText_Notes((int)status, out _, out _));
            Assert.Equal(status, e.ErrorStatus);
        }
        Assert.Equal(freed + 1, RuntimeTestAbi.HostText_BuffersFreed());
    }
}

public class HostArrayTests
{
    private static (nint Data, int Physical, int Logical, int Grow) View(ToConstOvGeDoubleArray array)
    {
        RuntimeTestAbi.HostArrays_View(array.Address, out nint data, out int physical, out int logical, out int grow);
        return (data, physical, logical, grow);
    }

    [Fact]
    public void AnEmptyCollectionArrivesAsNullDataWithLengthsZero()
    {
        using (var empty = new ToConstOvGeDoubleArray(new DoubleCollection()))
            Assert.Equal((0, 0, 0, 1), View(empty));
        using (var none = new ToConstOvGeDoubleArray(null))
            Assert.Equal((0, 0, 0, 0), View(none));
    }

    [Fact]
    public void TheHostReadsTheCollectionsOwnElementsWithoutACopy()
    {
        var values = new DoubleCollection(32);
        values.AddRange([1.5, 2.5, 4.0]);
        using var array = new ToConstOvGeDoubleArray(values);
        var (data, physical, logical, grow) = View(array);
        Assert.NotEqual(0, data);
        Assert.Equal((3, 3, 1), (physical, logical, grow));
        Assert.Equal(8.0, RuntimeTestAbi.HostArrays_Sum(array.Address));
        // The host sees the managed storage itself: a change shows through the same header.
        values[1] = 10.0;
        Assert.Equal(15.5, RuntimeTestAbi.HostArrays_Sum(array.Address));
    }

    [Fact]
    public void ADisposedHelperNoLongerHandsOutItsHeader()
    {
        var array = new ToConstOvGeDoubleArray(new DoubleCollection([1.0]));
        array.Dispose();
        array.Dispose();
        Assert.Throws<System.ObjectDisposedException>(() => array.Address);
    }
}

// Counts the probe's live host objects: not in parallel with itself.
[Collection("DeferredRelease")]
public class HostArrayConversionTests
{
    [Theory]
    [InlineData(true)]
    [InlineData(false)]
    public void ToMgdArrayWrapsEveryElementAndFreesOnlyWhatItCopied(bool copy)
    {
        nint array = RuntimeTestAbi.Elements_New(3);
        try
        {
            int live = RuntimeTestAbi.Elements_Live();
            ElementWrapper[] wrappers = Util.ToMgdArray<ElementWrapper>(array, copy);
            Assert.Equal([1.0, 2.0, 3.0], System.Array.ConvertAll(wrappers, w => w.Value));
            Assert.All(wrappers, w => Assert.Equal(copy, w.AutoDelete));
            Assert.Equal(live + (copy ? 3 : 0), RuntimeTestAbi.Elements_Live());
            if (!copy)
            {
                // Each wrapper points into the array's own storage.
                nint data = System.Runtime.InteropServices.Marshal.ReadIntPtr(array);
                for (int i = 0; i < wrappers.Length; ++i)
                    Assert.Equal(data + i * ElementWrapper.ElementSize, wrappers[i].UnmanagedObject);
            }
            foreach (ElementWrapper w in wrappers)
                w.Dispose();
            // Disposal deleted the copies and left the array's elements alone.
            Assert.Equal(live, RuntimeTestAbi.Elements_Live());
            Assert.Equal([1.0, 2.0, 3.0], System.Array.ConvertAll(Util.ToMgdArray<ElementWrapper>(array, false), w => w.Value));
        }
        finally
        {
            RuntimeTestAbi.Elements_Delete(array);
        }
    }

    [Fact]
    public void ToMgdArrayOfAnEmptyHostArrayIsEmptyAndOfNoArrayThrows()
    {
        nint array = RuntimeTestAbi.Elements_New(0);
        try
        {
            Assert.Empty(Util.ToMgdArray<ElementWrapper>(array, true));
        }
        finally
        {
            RuntimeTestAbi.Elements_Delete(array);
        }
        Assert.Throws<System.NullReferenceException>(() => Util.ToMgdArray<ElementWrapper>(0, true));
    }
}
