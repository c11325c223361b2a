#pragma once
// Every kind of control, once. A front end draws the controls through a
// visitor that has a Visit for each kind, so a kind added here fails to
// compile in a front end that does not draw it yet, instead of being left
// out of the window at run time.
namespace wallturn::controls {

class TBitBtn;
class TCheckBox;
class TEdit;
class TFileListBox;
class TImage;
class TLabel;
class TPanel;
class TRadioGroup;
class TResourceImage;
class TSpinEdit;

class ControlVisitor {
public:
    virtual void Visit(TBitBtn& button) = 0;
    virtual void Visit(TCheckBox& box) = 0;
    virtual void Visit(TEdit& edit) = 0;
    virtual void Visit(TFileListBox& list) = 0;
    virtual void Visit(TImage& image) = 0;
    virtual void Visit(TLabel& label) = 0;
    virtual void Visit(TPanel& panel) = 0;
    virtual void Visit(TRadioGroup& group) = 0;
    virtual void Visit(TResourceImage& picture) = 0;
    virtual void Visit(TSpinEdit& spin) = 0;

protected:
    ~ControlVisitor() = default;
};

} // namespace wallturn::controls
