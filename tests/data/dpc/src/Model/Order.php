<?php
namespace Shop\Model;

use Shop\Contracts\{Money, Taxable};
use Shop\Contracts\HasLabel as Label;
use Shop\Node\Stmt;
use Shop\Support\{Counts, Logs, Tags};

abstract class Document
{
    abstract public function status(): Status|int|null;
}

class Order extends Document implements Taxable, Label
{
    use Logs, Counts, Tags {
        Counts::hello insteadof Logs;
        Logs::hello as protected logHello;
    }

    private (Label&Taxable)|Money|null $owner = null;
    public ?Stmt\Expression $note = null;

    public function __construct(
        private readonly Money $total,
        protected Status|false $status = false,
        Stmt\Expression $raw = new Stmt\Expression(),
    ) {
    }

    public function status(): Status|int|null { return $this->status ?: null; }
    public function price(): Money { return $this->total; }
    public function label(): string { return 'order'; }

    public function lines(\Shop\Support\Clock $clock, Label&Taxable $other): array
    {
        $make = function (int $cents) use ($clock): Money { return new Money($cents); };
        $wrap = fn (?Money $m): Stmt\Expression => new Stmt\Expression((string)$m?->cents);
        $copy = new class ($this) {
            public function __construct(private Order $order) {}
            public function first(Money $m): Line { return new Line($m); }
        };
        return [$make(1), $wrap(null), $copy, new \Shop\Support\Clock(), new \ArrayObject(), new static($this->total)];
    }
}

final class Line
{
    public function __construct(public Money $amount) {}
}

function total(Order ...$orders): Money
{
    return new Money(array_sum(array_map(fn (Order $o): int => $o->price()->cents, $orders)));
}
