using System;
using Orvane.Tessaro.Runtime.Crossing;
using Sample.Crossings;
using Xunit;

namespace Sample.Crossings
{
    // The managed class the sample table's callbacks name.
    internal sealed class Body
    {
        public int Audit(nint info, int level) => level;
        public void Rename(string name) { }
        public Orvane.Tessaro.Runtime.ErrorStatus Repair(int level) => (Orvane.Tessaro.Runtime.ErrorStatus)level;
        public bool Accepts(bool strict) => !strict;
        public void Moved(Vector3 offset, ref Tagged tag) => tag.value += (long)offset.x;
    }

    // The hand-written managed side of the sample table's host value.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Sequential)]
    internal struct Point
    {
        public double data1;
        public double data2;
        public int data3;
    }
}

namespace Sample.Wrappers
{
    // The managed type the sample table's factory line names.
    internal sealed class BodyWrapper { }
}

namespace Orvane.Tessaro.Runtime.Crossing.Tests
{
    public class GeneratedCodeTests
    {
        [Fact]
        public void GeneratedStructsHaveTheTablesLayout()
        {
            SampleAbi.VerifyLayouts();
        }

        [Fact]
        public void LayoutCheckNamesTheStructThatDiffers()
        {
            var e = Assert.Throws<InvalidOperationException>(() => Boundary.CheckLayout("Tagged.value", 4, 8));
            Assert.Equal("Crossing layout of Tagged.value is 4, the table says 8.", e.Message);
        }

        [Fact]
        public void MissingNativeLibraryIsAnExceptionNotACrash()
        {
            Assert.Throws<DllNotFoundException>(() => SampleAbi.Body_Id(0));
        }
    }
}
