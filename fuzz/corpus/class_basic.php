<?php
declare(strict_types=1);

namespace App\Models;

use Lib\Base as BaseModel;
use Lib\Contracts\Saveable;

/**
 * A user of the system.
 * @property int $id
 */
final class User extends BaseModel implements Saveable, \Countable
{
    use HasName;

    private const TABLE = 'users';
    public $name = 'x';
    protected static ?int $count = 0;
    var $legacy = [1, 2];

    public function __construct(private readonly int $id, protected string $mail = "a@b.c")
    {
        parent::__construct();
    }

    /** @return int */
    public function count(): int
    {
        return self::$count ?? 0;
    }
}
