<?php

declare(strict_types=1);

namespace Shop\Order;

use Shop\Catalog\Product;
use Shop\Payment\Internal\CardToken;
use Shop\Support\Money;

class Order
{
    const status_open = 'open';
    const STATUS_PAID = 'paid';

    /** @var OrderLine[] */
    private array $lines = [];
    private string $status = self::status_open;

    public function addLine(Product $product, int $quantity = 1): OrderLine
    {
        $line = new OrderLine($product, $quantity);
        $this->lines[] = $line;
        return $line;
    }

    public function total(): Money
    {
        $total = Money::zero();
        foreach ($this->lines as $line) {
            $total = $total->add($line->total());
        }
        return $total;
    }

    public function markPaid(?CardToken $token = null): void
    {
        $this->status = self::STATUS_PAID;
    }

    public function isPaid(): bool
    {
        return $this->status === self::STATUS_PAID;
    }

    /**
     * Builds a printable invoice. Deliberately long: it does everything in one place.
     */
    public function renderInvoice(string $customer, string $address, bool $withTax = true): string
    {
        $out = "INVOICE\n";
        $out .= "Customer: " . $customer . "\n";
        $out .= "Address: " . $address . "\n";
        $out .= str_repeat('-', 40) . "\n";
        $i = 0;
        while ($i < count($this->lines)) {
            $line = $this->lines[$i];
            $name = $line->getProduct()->getName();
            if (strlen($name) > 30) {
                $name = substr($name, 0, 27) . '...';
            } elseif ($name === '') {
                $name = '(no name)';
            } else {
                $name = ucfirst($name);
            }
            $out .= sprintf("%-30s %3d %10s\n", $name, $line->getQuantity(), $line->total()->format());
            $i++;
        }
        $out .= str_repeat('-', 40) . "\n";
        $total = $this->total();
        if ($withTax) {
            $tax = $total->multiply(0.21);
            $out .= sprintf("%-34s %10s\n", 'Tax', $tax->format());
            $total = $total->add($tax);
        }
        switch ($this->status) {
            case self::STATUS_PAID:
                $out .= "Paid, thank you.\n";
                break;
            default:
                $out .= "Please pay within 14 days.\n";
        }
        try {
            $out .= sprintf("%-34s %10s\n", 'Total', $total->format());
        } catch (\Throwable $e) {
            $out .= "Total unavailable\n";
        }
        for ($k = 0; $k < 2; $k++) {
            $out .= "\n";
        }
        return $out;
    }
}
