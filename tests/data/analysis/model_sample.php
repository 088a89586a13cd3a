<?php
namespace App\Shop;

use Lib\Money as Cash;

/**
 * A cart.
 */
final class Cart extends Base implements \Countable
{
    private const LIMIT = 10;
    protected array $items = [];

    public function add(Item $item, int $qty = 1): static
    {
        if ($qty > self::LIMIT) {
            throw new \InvalidArgumentException('too many');
        }
        $this->items[] = new Line($item, $qty);
        return $this;
    }
}

interface Priced { public function price(): Cash; }

enum Size: string { case S = 's'; case L = 'l'; }
?>
