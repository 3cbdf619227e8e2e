using System;

namespace Orvane.Tessaro.Runtime;

/// <summary>Names the host run-time class a wrapper type wraps.</summary>
[AttributeUsage(AttributeTargets.Class, Inherited = true, AllowMultiple = false)]
public sealed class WrapperAttribute : Attribute
{
    private readonly string wrappedClass_;

    public WrapperAttribute(string wrappedClass)
    {
        wrappedClass_ = wrappedClass;
    }

    public string WrappedClass => wrappedClass_;
}
